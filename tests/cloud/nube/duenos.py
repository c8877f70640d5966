"""Which test's run a request comes from.

The harness gives every run of a test an owner: the process that runs it, marked by its id and
its start time ("<id>-<start>", the start time as /proc/<id>/stat counts it), which every program
of that run inherits in its environment as QUENVARO_DUENO (tests/harness/ejecucion). The start
time keeps apart two runs whose processes were given the same id, so a program left over from an
ended run never passes for a program of a later one. A fault armed with that owner lives only
as long as that process, and is served only to connections that a program of that run holds: a
test may fault a path that every program reads (the launcher's catalogue) without touching the
tests that run beside it.
"""
import os
import socket
import sys


def inicio_del_proceso(pid):
    """The start time of a process, which tells it apart from a later one given the same id."""
    try:
        with open(f"/proc/{int(pid)}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[19]
    except (OSError, ValueError, IndexError):
        return None


def vive(dueno):
    """Whether the owner's process still runs, the same one that was marked."""
    pid, _, inicio = str(dueno).partition("-")
    return bool(inicio) and inicio_del_proceso(pid) == inicio


def _extremo(direccion):
    """An IPv4 end (address, port) as /proc/net/tcp writes it: the address as the machine's
    32-bit word, the port in hexadecimal."""
    palabra = int.from_bytes(socket.inet_aton(direccion[0]), sys.byteorder)
    return f"{palabra:08X}:{direccion[1]:04X}"


def _inodo_de_la_conexion(cliente, servidor):
    """The socket inode of the client's side of the connection between these two ends. The client's
    port alone is not enough: the same port may carry the client's connection to another host."""
    local, remoto = _extremo(cliente), _extremo(servidor)
    try:
        with open("/proc/net/tcp") as f:
            next(f)
            for linea in f:
                campos = linea.split()
                if campos[1] == local and campos[2] == remoto and campos[9] != "0":
                    return campos[9]
    except OSError:
        pass
    return None


def _procesos_del_dueno(dueno):
    marca = f"QUENVARO_DUENO={dueno}".encode()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if marca in f.read().split(b"\0"):
                    yield pid
        except OSError:
            continue


def _tiene(pid, socket_):
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                if os.readlink(f"/proc/{pid}/fd/{fd}") == socket_:
                    return True
            except OSError:
                continue
    except OSError:
        pass
    return False


class Conexiones:
    """Remembers, per connection and owner, whether a program of that owner's run holds it."""

    def __init__(self):
        self._sabido = {}

    def de(self, transporte, dueno):
        """Whether the connection of this transport (the cloud's side) belongs to the owner's run."""
        inodo = _inodo_de_la_conexion(transporte.get_extra_info("peername"), transporte.get_extra_info("sockname"))
        if inodo is None:
            return False
        clave = (inodo, dueno)
        if clave not in self._sabido:
            socket_ = f"socket:[{inodo}]"
            self._sabido[clave] = any(_tiene(pid, socket_) for pid in _procesos_del_dueno(dueno))
        return self._sabido[clave]
