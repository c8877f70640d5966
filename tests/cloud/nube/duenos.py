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
import struct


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


_NETLINK_SOCK_DIAG = 4
_SOCK_DIAG_BY_FAMILY = 20
_NLM_F_REQUEST = 1
_NLMSG_ERROR = 2
_CABECERA = 16  # struct nlmsghdr
_RESPUESTA = 72  # struct inet_diag_msg, whose last member is the inode
_TODOS_LOS_ESTADOS = 0xFFFFFFFF
_SIN_COOKIE = 0xFFFFFFFF


def _inodo_de_la_conexion(cliente, servidor):
    """The socket inode of the client's side of the connection between these two ends, asked of
    the kernel for exactly that pair (sock_diag). The client's port alone is not enough: the same
    port may carry the client's connection to another host. A read of /proc/net/tcp is no answer
    either: it comes in pieces, and a piece read while other connections open and close can skip
    this one's line."""
    pedido = struct.pack("=BBBBL", socket.AF_INET, socket.IPPROTO_TCP, 0, 0, _TODOS_LOS_ESTADOS)
    pedido += struct.pack("!HH", cliente[1], servidor[1])
    pedido += socket.inet_aton(cliente[0]).ljust(16, b"\0") + socket.inet_aton(servidor[0]).ljust(16, b"\0")
    pedido += struct.pack("=LLL", 0, _SIN_COOKIE, _SIN_COOKIE)
    mensaje = struct.pack("=LHHLL", _CABECERA + len(pedido), _SOCK_DIAG_BY_FAMILY, _NLM_F_REQUEST, 1, 0) + pedido
    try:
        with socket.socket(socket.AF_NETLINK, socket.SOCK_DGRAM, _NETLINK_SOCK_DIAG) as s:
            s.sendto(mensaje, (0, 0))
            respuesta = s.recv(65536)
    except OSError:
        return None
    largo, tipo = struct.unpack_from("=LH", respuesta)
    if tipo == _NLMSG_ERROR or largo < _CABECERA + _RESPUESTA:
        return None
    inodo = struct.unpack_from("=L", respuesta, _CABECERA + _RESPUESTA - 4)[0]
    return str(inodo) if inodo else None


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
