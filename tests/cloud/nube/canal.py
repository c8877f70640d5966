"""The notification channel: the WebSocket endpoint "/production" (host canal.quenvaro.test)
and its control endpoints (host control.quenvaro.test).

A client may name itself with the request header "X-Canal: <name>" (tests do, so that runs at
the same time stay apart); a client without it is named "". The channel records every text a
client sends, answers {"action":"ping"} with {"Tipo":"pong"} and pushes on cue:

    POST /canal/empujar  {"canal": name, "tipo": T, ...}  to the newest open connection of name
                         (with "dueno": P, the newest that a program of that test's run holds,
                         see duenos.py: the built program names no channel)
    GET  /canal/registro?canal=name
         {"conexiones": n opened, "abiertas": n open, "recibidos": [texts], "cierres": [codes]}

Push types: "texto" (the text "texto" in one frame), "fragmentos" ("texto" cut into "partes"
frames, cuts may fall inside a character), "grande" (a text of "largo" bytes, default 20,000,
whose characters take one to three bytes), "binario" ("largo" bytes in a binary frame),
"cierre" (close frame with "codigo"), "corte" (connection dropped without a close frame),
"mudo" (the channel stops reading the connection and so never answers, not even a close frame:
a half-open connection, until a "corte" or a "suelta"),
"suelta" (a silent connection reads again: it answers what the client sent meanwhile, its
close frame too, and then stays open until the client closes its side, so that "abiertas"
counts it while the client still holds it),
"rafaga" ("n" texts {"n": i, "t": nanoseconds since 1970 when sent}, one after another; with
"ventana" w, never more than w ahead of what the client reports handled by sending {"visto": count}).
"empujar" answers once the frames are written, or 404 when name has no open connection.
"""
import asyncio
import json
import struct
import time

from aiohttp import WSMsgType, web

from . import duenos

CABECERA = "X-Canal"


class Canal:
    def __init__(self):
        self.abiertas = {}    # name -> open WebSocketResponses, oldest first
        self.historia = {}    # name -> {"conexiones", "recibidos", "cierres"}
        self.cierres = {}     # WebSocketResponse -> its close ordered by "cierre"
        self.vistos = {}      # WebSocketResponse -> asyncio.Condition, count the client handled
        self.mudas = set()    # WebSocketResponses gone silent: held until the client's side closes
        self.transportes = {}  # WebSocketResponse -> its connection's transport
        self.conexiones = duenos.Conexiones()

    def _historia(self, nombre):
        return self.historia.setdefault(nombre, {"conexiones": 0, "recibidos": [], "cierres": []})

    async def atender(self, request):
        nombre = request.headers.get(CABECERA, "")
        ws = web.WebSocketResponse(autoping=False, max_msg_size=0)
        await ws.prepare(request)
        historia = self._historia(nombre)
        historia["conexiones"] += 1
        self.abiertas.setdefault(nombre, []).append(ws)
        self.transportes[ws] = request.transport
        vistos = self.vistos[ws] = [0, asyncio.Condition()]
        try:
            async for mensaje in ws:
                if mensaje.type != WSMsgType.TEXT:
                    continue
                datos = _json(mensaje.data)
                if isinstance(datos, dict) and "visto" in datos:
                    async with vistos[1]:
                        vistos[0] = int(datos["visto"])
                        vistos[1].notify_all()
                    continue
                historia["recibidos"].append(mensaje.data)
                if datos == {"action": "ping"}:
                    await ws.send_str('{"Tipo":"pong"}')
            cierre = self.cierres.pop(ws, None)
            if cierre is not None:
                await cierre
            if ws in self.mudas:
                # Held until the client closes its side; a client that never does is given up.
                try:
                    await asyncio.wait_for(_hasta_el_fin(ws), timeout=120)
                except asyncio.TimeoutError:
                    pass
        finally:
            self.mudas.discard(ws)
            self.abiertas[nombre].remove(ws)
            del self.transportes[ws]
            async with vistos[1]:
                vistos[1].notify_all()  # a burst waiting for this client ends
            del self.vistos[ws]
            if ws.close_code is not None:
                historia["cierres"].append(ws.close_code)
        return ws

    async def empujar(self, request):
        orden = json.loads(await request.text())
        abiertas = self.abiertas.get(orden.get("canal", ""), [])
        if "dueno" in orden:
            abiertas = await self._de_la_ejecucion(abiertas, str(orden["dueno"]))
        if not abiertas:
            return web.json_response({"error": "sin conexión"}, status=404)
        ws = abiertas[-1]
        tipo = orden.get("tipo")
        if tipo == "texto":
            await ws.send_str(orden["texto"])
        elif tipo == "fragmentos":
            _fragmentos(ws, orden["texto"].encode("utf-8"), int(orden.get("partes", 3)))
        elif tipo == "grande":
            await ws.send_str(texto_grande(int(orden.get("largo", 20000))))
        elif tipo == "binario":
            await ws.send_bytes(bytes(i % 256 for i in range(int(orden.get("largo", 100)))))
        elif tipo == "cierre":
            # The close handshake waits for the client's answer; the test must not wait for it.
            # The handler waits for it before it ends, or aiohttp would close with 1000 first.
            self.cierres[ws] = asyncio.get_running_loop().create_task(ws.close(code=int(orden["codigo"])))
        elif tipo == "corte":
            ws._writer.transport.abort()
        elif tipo == "mudo":
            self.mudas.add(ws)
            ws._writer.transport.pause_reading()
        elif tipo == "suelta":
            if ws not in self.mudas:
                return web.json_response({"error": "la conexión no está muda"}, status=400)
            ws._writer.transport.resume_reading()
        elif tipo == "rafaga":
            await self._rafaga(ws, int(orden["n"]), int(orden.get("ventana", 0)))
        else:
            return web.json_response({"error": f"tipo desconocido: {tipo}"}, status=400)
        return web.json_response({"ok": True})

    async def _de_la_ejecucion(self, abiertas, dueno):
        """Those of the open connections that a program of the owner's run holds, oldest first."""
        propias = []
        for ws in list(abiertas):
            transporte = self.transportes.get(ws)
            if transporte is not None and dueno in await self.conexiones.duenos(transporte):
                propias.append(ws)
        # Closed while their owners were looked up.
        return [ws for ws in propias if ws in self.transportes]

    async def _rafaga(self, ws, n, ventana):
        vistos = self.vistos[ws]
        for i in range(n):
            if ventana:
                async with vistos[1]:
                    await vistos[1].wait_for(lambda: i - vistos[0] < ventana or ws.closed)
            await ws.send_str(json.dumps({"n": i, "t": time.time_ns()}, separators=(",", ":")))

    async def registro(self, request):
        nombre = request.query.get("canal", "")
        historia = self._historia(nombre)
        return web.json_response(dict(historia, abiertas=len(self.abiertas.get(nombre, []))),
                                 dumps=lambda d: json.dumps(d, ensure_ascii=False))

    def aplicacion(self):
        app = web.Application()
        app.router.add_get("/production", self.atender)
        return app

    def agregar_control(self, app_control):
        app_control.router.add_post("/canal/empujar", self.empujar)
        app_control.router.add_get("/canal/registro", self.registro)


async def _hasta_el_fin(ws):
    """Returns once the client's side of a closed connection is gone: the connection's reader
    (aiohttp keeps no public one) ends when the connection is lost."""
    try:
        while True:
            await ws._reader.read()
    except Exception:  # the end of the stream, or the connection's error
        return


def texto_grande(largo):
    """A text of exactly largo UTF-8 bytes mixing one-, two- and three-byte characters, so that
    the client's 8 KiB pieces cut through characters."""
    trozo = "a\u00f1\u2014"  # 1 + 2 + 3 bytes
    texto = trozo * (largo // 6)
    return texto + "b" * (largo - len(texto.encode("utf-8")))


def _json(texto):
    try:
        return json.loads(texto)
    except ValueError:
        return None


def _fragmentos(ws, datos, partes):
    """Writes datos as one text message in partes frames (first text, then continuation
    frames), straight to the transport: aiohttp sends every message as a single frame and
    keeps no public handle to its transport."""
    transporte = ws._writer.transport
    largo = max(1, -(-len(datos) // partes))
    trozos = [datos[i:i + largo] for i in range(0, len(datos), largo)] or [b""]
    for i, trozo in enumerate(trozos):
        codigo = 0x1 if i == 0 else 0x0
        fin = 0x80 if i == len(trozos) - 1 else 0
        transporte.write(_cabecera_marco(fin | codigo, len(trozo)) + trozo)


def _cabecera_marco(primero, largo):
    if largo < 126:
        return struct.pack("!BB", primero, largo)
    if largo < 1 << 16:
        return struct.pack("!BBH", primero, 126, largo)
    return struct.pack("!BBQ", primero, 127, largo)
