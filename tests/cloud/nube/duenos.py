"""Which test's run a request comes from.

The harness gives every run of a test a process of its own, whose id every program of that run
inherits in its environment as QUENVARO_DUENO (tests/harness/ejecucion). A fault armed with that
owner lives only as long as that process, and is served only to connections that a process of
that run holds: a test may fault a path that every program reads (the launcher's catalogue)
without touching the tests that run beside it.
"""
import os


def inicio_del_proceso(pid):
    """The start time of a process, which tells it apart from a later one given the same id."""
    try:
        with open(f"/proc/{int(pid)}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[19]
    except (OSError, ValueError, IndexError):
        return None


def _inodo_de_la_conexion(puerto):
    """The socket inode of the loopback connection whose client side is this port."""
    local = f":{puerto:04X}"
    for tabla in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(tabla) as f:
                next(f)
                for linea in f:
                    campos = linea.split()
                    if campos[1].endswith(local) and campos[9] != "0":
                        return campos[9]
        except OSError:
            continue
    return None


def _procesos_del_dueno(dueno):
    marca = f"QUENVARO_DUENO={int(dueno)}\0".encode()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if marca in f.read():
                    yield pid
        except OSError:
            continue


def _tiene(pid, socket):
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                if os.readlink(f"/proc/{pid}/fd/{fd}") == socket:
                    return True
            except OSError:
                continue
    except OSError:
        pass
    return False


class Conexiones:
    """Remembers, per connection and owner, whether a process of that owner's run holds it."""

    def __init__(self):
        self._sabido = {}

    def de(self, puerto, dueno):
        inodo = _inodo_de_la_conexion(puerto)
        if inodo is None:
            return False
        clave = (inodo, int(dueno))
        if clave not in self._sabido:
            socket = f"socket:[{inodo}]"
            self._sabido[clave] = any(_tiene(pid, socket) for pid in _procesos_del_dueno(dueno))
        return self._sabido[clave]
