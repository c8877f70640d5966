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
import asyncio
import os
import re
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


_MARCA = b"\0QUENVARO_DUENO="


def _dueno_del_proceso(pid):
    """The owner in the process's environment, "" when it has none. Searched for rather than
    split into variables: every process is read, and the thread that reads them shares the
    interpreter with the event loop."""
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            entorno = b"\0" + f.read()
    except OSError:
        return ""
    inicio = entorno.find(_MARCA)
    if inicio < 0:
        return ""
    fin = entorno.find(b"\0", inicio + 1)
    return entorno[inicio + len(_MARCA):fin if fin >= 0 else None].decode(errors="replace")


def _es_el_servidor_de_wine(pid):
    """Wine's server holds a descriptor of every Windows socket of its prefix, whichever program
    made it: started with one run's owner in its environment, it would make every connection of
    that prefix that run's."""
    try:
        return re.fullmatch(r"wineserver(32|64)?", os.path.basename(os.readlink(f"/proc/{pid}/exe"))) is not None
    except OSError:
        return False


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


def _duenos_del_socket(socket_):
    """The owners of the runs whose programs hold this socket."""
    duenos = set()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        dueno = _dueno_del_proceso(pid)
        if dueno and dueno not in duenos and not _es_el_servidor_de_wine(pid) and _tiene(pid, socket_):
            duenos.add(dueno)
    return frozenset(duenos)


class Conexiones:
    """Remembers, per connection, the owners whose runs' programs hold it. Every process is read
    for it once per connection, whatever the number of owners asked about, and in a thread: the
    other requests (a slow download's pauses, the channel, a cut body's drain) go on meanwhile."""

    def __init__(self):
        self._sabido = {}  # the connection's inode -> the future set of owners

    async def duenos(self, transporte):
        """The owners whose runs' programs hold the connection of this transport (the cloud's side)."""
        cliente, servidor = transporte.get_extra_info("peername"), transporte.get_extra_info("sockname")
        inodo = None if cliente is None or servidor is None else _inodo_de_la_conexion(cliente, servidor)
        if inodo is None:
            return frozenset()
        if inodo not in self._sabido:
            self._sabido[inodo] = asyncio.ensure_future(asyncio.to_thread(_duenos_del_socket, f"socket:[{inodo}]"))
        # Shared by every request on the connection: one that is cancelled leaves it to the others.
        return await asyncio.shield(self._sabido[inodo])
