"""Control endpoints (host control.quenvaro.test) and the middleware that serves them.

Every request to any host is written to the request log, with the fault that was served to it
(its number, owner and type), if any. A fault armed for a path is served instead of the normal
reply to every request on that path until it is removed, so tests that run at the same time
stay apart by using paths of their own.

    POST   /falla        {"ruta": "/x", "tipo": T, ...}   arm a fault on path /x: {"falla": N}
    DELETE /falla?ruta=/x[&dueno=P]                       remove it
    POST   /falla        {"ruta": "/x", "host": H, ...}   arm a fault on path /x of host H only
    DELETE /falla?ruta=/x&host=H[&dueno=P]                remove it
    GET    /servida?falla=N                               {"veces": n}: requests fault N was served to
    GET    /registro?ruta=/x                              {"solicitudes": [...]} for path /x

Fault types: "estado" (status "estado", default 500, JSON error body), "error-bd" (status 200,
the database's error text "mensaje"), "sin-marca" (status 200, an HTML page), "cuerpo" (status
"estado", default 200, the text "cuerpo" as it is), "corte" (announces "largo" bytes, sends
"enviar" bytes of the download pattern and closes), "reinicio" (resets the connection), "lento"
(announces "largo" bytes of the download pattern and sends them "pieza" bytes every "pausa" ms;
with "archivo", a path under the archives folder, that file's bytes as they were when armed),
"tabla" (status 200, a gateway table of "columnas" and "filas", rows of any length, framed as
the gateway frames its replies), "cortada" (the host's real reply, cut inside the last row of its
table, or inside its header with "en": "cabecera", or in its middle when it is no table; "forma"
"largo-cortado" announces the cut length, "largo-entero" the whole length and then closes,
"sin-ultimo-trozo" sends it chunked and closes before the last chunk), "demora" (waits "pausa" ms,
then answers as without a fault, or with "luego", a fault of any other type, serves that one: a
request that waits and then fails; "/servida" also tells how many of its requests had their pause
end, "cumplidas").
A "cuerpo" fault with "cuerpo_hex" in place of "cuerpo" serves those bytes as they are.
A fault armed for one host (a path every program reads, such as a catalogue) touches no other
host; it is served before a fault of the same path for every host.
With "veces": N a fault is served to the next N requests only, then removed. With "dueno": P
(the owner of the test's run, "<process id>-<start time>", which the harness gives every test as
QUENVARO_DUENO) the fault is served only to that run's programs and lives only as long as that
process (duenos.py): a test that ends early leaves nothing armed, and tests that fault the same
path (one every program reads) do not meet. Each owner has faults of its own; removing one names
its owner. On the gateway, "accion" limits a fault to requests of that action (case ignored) and
"p0" further to those whose first parameter, as text, is that one; the other requests on the
path are answered.
Every fault armed gets a number of its own, by which a test asks whether it was served: a test
whose outcome would be the same without its fault shows that way that the fault reached it.
"""
import asyncio
import collections
import fcntl
import itertools
import json
import os
import re
import socket
import struct
import termios

from aiohttp import web

from . import duenos
from .actualizaciones import PATRON
from .pasarela import PREFIJO_ERROR_BD, Tabla, respuesta_tabla


def _registrar(bd, request, cuerpo, falla):
    cabeceras = json.dumps({k: v for k, v in request.headers.items()}, ensure_ascii=False)
    servida = (falla["numero"], falla.get("dueno", ""), falla.get("tipo")) if falla else (None, None, None)
    bd.execute("INSERT INTO registro (host, metodo, ruta, cabeceras, cuerpo, falla, falla_dueno, falla_tipo) "
               "VALUES (?,?,?,?,?,?,?,?)",
               (request.host.split(":")[0].lower(), request.method, request.path, cabeceras, cuerpo) + servida)
    bd.commit()


async def _cortar(request, falla):
    largo = int(falla.get("largo", 1 << 20))
    enviar = int(falla.get("enviar", largo // 2))
    respuesta = web.StreamResponse()
    respuesta.content_type = "application/octet-stream"
    respuesta.content_length = largo
    sock = request.transport.get_extra_info("socket")
    await respuesta.prepare(request)
    while enviar > 0:
        n = min(enviar, len(PATRON))
        await respuesta.write(PATRON[:n])
        enviar -= n
    # Every byte reaches the peer, then the TCP stream ends without the TLS goodbye: the peer
    # sees the body end early at once, rather than when a TLS shutdown times out.
    await _hasta_que_llegue(request.transport, sock)
    sock.shutdown(socket.SHUT_WR)
    request.transport.abort()
    return respuesta


def _punto_de_corte(cuerpo, en):
    """Where a reply is cut: inside the last row of a gateway table (before its last field, or in
    its middle when it has one field), inside its header, or in the middle of any other body."""
    marca = cuerpo.find(b"<|>")
    if marca < 0:
        return len(cuerpo) // 2
    if en == "cabecera":
        return max(1, (marca + 1) // 2)
    inicio = max(cuerpo.rfind(b"|*"), marca + 1) + 2
    fin = len(cuerpo) - 1  # the closing quote
    campo = cuerpo.rfind(b"~", inicio, fin)
    return campo if campo > inicio else inicio + max(0, fin - inicio) // 2


async def _cortada(request, falla, handler):
    real = await handler(request)
    cuerpo = real.body
    cortado = cuerpo[:_punto_de_corte(cuerpo, falla.get("en", "ultima-fila"))]
    forma = falla.get("forma", "largo-cortado")
    if forma == "largo-cortado":
        return web.Response(status=real.status, body=cortado, content_type=real.content_type)
    respuesta = web.StreamResponse(status=real.status)
    respuesta.content_type = real.content_type
    if forma == "largo-entero":
        respuesta.content_length = len(cuerpo)
    else:
        respuesta.enable_chunked_encoding()
    sock = request.transport.get_extra_info("socket")
    await respuesta.prepare(request)
    await respuesta.write(cortado)
    await _hasta_que_llegue(request.transport, sock)
    sock.shutdown(socket.SHUT_WR)
    request.transport.abort()
    return respuesta


async def _hasta_que_llegue(transporte, sock, limite=60.0):
    """Waits until what was written has reached the peer: out of the TLS layer's buffer, the
    socket transport's, and the kernel's send queue (which holds bytes until the peer's kernel
    acknowledges them). A fixed pause is outrun by a slow reader, and the abort that follows
    drops whatever is still queued."""
    socket_transporte = getattr(getattr(transporte, "_ssl_protocol", None), "_transport", None)
    bucle = asyncio.get_running_loop()
    fin = bucle.time() + limite
    while bucle.time() < fin:
        pendiente = transporte.get_write_buffer_size() + _en_cola_del_nucleo(sock)
        if socket_transporte is not None:
            pendiente += socket_transporte.get_write_buffer_size()
        if pendiente == 0:
            return
        await asyncio.sleep(0.01)


def _en_cola_del_nucleo(sock):
    return struct.unpack("i", fcntl.ioctl(sock.fileno(), termios.TIOCOUTQ, b"\0\0\0\0"))[0]


async def _lento(request, falla):
    contenido = falla.get("contenido")
    largo = len(contenido) if contenido is not None else int(falla.get("largo", 1 << 20))
    pieza = max(1, int(falla.get("pieza", 16 << 10)))
    pausa = float(falla.get("pausa", 200)) / 1000
    respuesta = web.StreamResponse()
    respuesta.content_type = "application/octet-stream"
    respuesta.content_length = largo
    await respuesta.prepare(request)
    enviados = 0
    while enviados < largo:
        n = min(pieza, largo - enviados, len(PATRON) - 251)
        if contenido is not None:
            await respuesta.write(contenido[enviados:enviados + n])
        else:
            await respuesta.write(PATRON[enviados % 251:enviados % 251 + n])
        enviados += n
        await asyncio.sleep(pausa)
    await respuesta.write_eof()
    return respuesta


def _reiniciar(request):
    sock = request.transport.get_extra_info("socket")
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    request.transport.abort()
    return web.Response()


async def _servir_falla(request, falla, handler):
    tipo = falla.get("tipo")
    if tipo == "estado":
        cuerpo = falla.get("cuerpo", '{"message": "Internal server error"}')
        return web.Response(status=int(falla.get("estado", 500)), text=cuerpo, content_type="application/json")
    if tipo == "error-bd":
        return web.Response(text=PREFIJO_ERROR_BD + falla.get("mensaje", "Deadlock victim."),
                            content_type="application/json")
    if tipo == "sin-marca":
        return web.Response(text="<html><body>Servicio no disponible</body></html>", content_type="text/html")
    if tipo == "cuerpo" and "cuerpo_hex" in falla:
        return web.Response(status=int(falla.get("estado", 200)), body=bytes.fromhex(falla["cuerpo_hex"]),
                            content_type="application/octet-stream")
    if tipo == "cuerpo":
        return web.Response(status=int(falla.get("estado", 200)), text=falla.get("cuerpo", ""),
                            content_type="application/json")
    if tipo == "tabla":
        return respuesta_tabla(Tabla(falla.get("columnas", []), falla.get("filas", [])))
    if tipo == "corte":
        return await _cortar(request, falla)
    if tipo == "lento":
        return await _lento(request, falla)
    if tipo == "reinicio":
        return _reiniciar(request)
    if tipo == "cortada":
        return await _cortada(request, falla, handler)
    return web.Response(status=400, text=f"tipo de falla desconocido: {tipo}")


def _aplica(falla, cuerpo):
    """Whether a fault limited to a gateway action (and first parameter) takes this request."""
    if "accion" not in falla:
        return True
    try:
        pedido = json.loads(cuerpo)
        q, p = str(pedido["q"]), list(pedido.get("p", []))
    except (ValueError, KeyError, TypeError):
        return False
    if q.lower() != str(falla["accion"]).lower():
        return False
    return "p0" not in falla or (bool(p) and str(p[0]) == str(falla["p0"]))


class Fallas:
    """The armed faults, by host ("" for any) and path, each of its owner ("" for none)."""

    def __init__(self):
        self._por_ruta = {}
        self._conexiones = duenos.Conexiones()
        self._numeros = itertools.count(1)
        self.cumplidas = collections.Counter()

    def armar(self, falla):
        """Arms the fault; returns its number."""
        falla["numero"] = next(self._numeros)
        clave = (falla.get("host", "").lower(), falla["ruta"])
        self._por_ruta.setdefault(clave, {})[falla.get("dueno", "")] = falla
        return falla["numero"]

    def quitar(self, host, ruta, dueno):
        self._por_ruta.get((host.lower(), ruta), {}).pop(dueno, None)

    async def para(self, host, ruta, transporte, cuerpo):
        """The fault served to this request: of its host before one of any host, of its run's
        owner before one of none, the first that takes the request; a fault whose run has ended
        goes. The connection's owners are known before the choice, which is made at once, so
        that a fault served a number of times is never chosen by more requests than that."""
        claves = ((host, ruta), ("", ruta))
        de_la_conexion = frozenset()
        if any(dueno for clave in claves for dueno in self._por_ruta.get(clave, {})):
            de_la_conexion = await self._conexiones.duenos(transporte)
        for clave in claves:
            de_la_ruta = self._por_ruta.get(clave, {})
            for dueno, falla in sorted(de_la_ruta.items(), reverse=True):
                if dueno and not duenos.vive(dueno):
                    del de_la_ruta[dueno]
                elif _aplica(falla, cuerpo) and (not dueno or dueno in de_la_conexion):
                    return falla
        return None

    def gastar(self, falla):
        """Counts one serving of a fault limited in "veces"; the last removes it."""
        if "veces" not in falla:
            return
        falla["veces"] = int(falla["veces"]) - 1
        if falla["veces"] <= 0:
            self.quitar(falla.get("host", ""), falla["ruta"], str(falla.get("dueno", "")))


def middleware(bd, fallas):
    @web.middleware
    async def registrar_y_fallar(request, handler):
        cuerpo = await request.read()
        host = request.host.split(":")[0].lower()
        falla = None
        if host != "control.quenvaro.test":
            falla = await fallas.para(host, request.path, request.transport, cuerpo)
        _registrar(bd, request, cuerpo, falla)
        if falla is None:
            return await handler(request)
        fallas.gastar(falla)
        if falla.get("tipo") == "demora":
            await asyncio.sleep(float(falla.get("pausa", 1000)) / 1000)
            fallas.cumplidas[falla["numero"]] += 1
            if "luego" in falla:
                return await _servir_falla(request, falla["luego"], handler)
            return await handler(request)
        return await _servir_falla(request, falla, handler)
    return registrar_y_fallar


async def armar(request):
    falla = json.loads(await request.text())
    if "dueno" in falla:
        falla["dueno"] = str(falla["dueno"])
        if not re.fullmatch(r"\d+-\d+", falla["dueno"]) or not duenos.vive(falla["dueno"]):
            return web.json_response({"error": f"no run's owner {falla['dueno']} runs"}, status=400)
    if "archivo" in falla:
        carpeta = os.path.realpath(request.app["archivos"])
        ruta = os.path.realpath(os.path.join(carpeta, falla["archivo"]))
        if os.path.commonpath([carpeta, ruta]) != carpeta or not os.path.isfile(ruta):
            return web.json_response({"error": "no hay tal archivo"}, status=400)
        with open(ruta, "rb") as f:
            falla["contenido"] = f.read()
    return web.json_response({"falla": request.app["fallas"].armar(falla)})


async def quitar(request):
    q = request.query
    request.app["fallas"].quitar(q.get("host", ""), q.get("ruta", ""), q.get("dueno", ""))
    return web.json_response({"ok": True})


async def servida(request):
    try:
        numero = int(request.query.get("falla", ""))
    except ValueError:
        return web.json_response({"error": "falta el número de la falla"}, status=400)
    veces = request.app["bd"].execute("SELECT count(*) FROM registro WHERE falla = ?", (numero,)).fetchone()[0]
    return web.json_response({"veces": veces, "cumplidas": request.app["fallas"].cumplidas[numero]})


async def registro(request):
    filas = request.app["bd"].execute(
        "SELECT host, metodo, ruta, cabeceras, cuerpo, falla, falla_dueno, falla_tipo FROM registro "
        "WHERE ruta = ? ORDER BY n", (request.query.get("ruta", ""),)).fetchall()
    # The body goes as hexadecimal so that the reply carries no JSON escapes.
    return web.json_response({"solicitudes": [
        {"host": h, "metodo": m, "ruta": r, "cabeceras": json.loads(c), "cuerpo_hex": (b or b"").hex(),
         "falla": None if n is None else {"numero": n, "dueno": d, "tipo": t}}
        for h, m, r, c, b, n, d, t in filas]}, dumps=lambda d: json.dumps(d, ensure_ascii=False))


def aplicacion(bd, fallas, carpeta_archivos):
    app = web.Application()
    app["bd"] = bd
    app["fallas"] = fallas
    app["archivos"] = carpeta_archivos
    app.router.add_post("/falla", armar)
    app.router.add_delete("/falla", quitar)
    app.router.add_get("/servida", servida)
    app.router.add_get("/registro", registro)
    return app
