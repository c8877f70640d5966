"""The local cloud of Quenvaro's tests and demo run: gateway, update host, PAC and control."""
