"""The update host: catalogues "/<id>/l", manifests "/<id>/v" and archives "/descargas/<name>"
(and "/descargas/<group>/<name>").

An archive asked for with "?sin-largo" comes without Content-Length (chunked).
"/pruebas/bytes/<n>" and "/pruebas/sin-largo/<n>" serve n bytes of a fixed pattern (byte i is
i mod 251), with and without Content-Length, for download tests and benchmarks.
"""
import os

from aiohttp import web

from . import modulos

PATRON = bytes(i % 251 for i in range(251 * 1024))  # whole periods, so pieces join seamlessly


def _documento(tabla):
    async def atender(request):
        fila = request.app["bd"].execute(f"SELECT documento FROM {tabla} WHERE id = ?",
                                         (int(request.match_info["id"]),)).fetchone()
        if fila is None:
            return web.json_response({"message": "Not Found"}, status=404)
        return web.Response(text=fila[0], content_type="application/json")
    return atender


def _nombre_simple(nombre):
    return "/" not in nombre and "\\" not in nombre and not nombre.startswith(".")


async def archivo(request):
    nombre = request.match_info["nombre"]
    grupo = request.match_info.get("grupo", "")
    ruta = os.path.join(request.app["archivos"], grupo, nombre)
    if not _nombre_simple(nombre) or (grupo and not _nombre_simple(grupo)) or not os.path.isfile(ruta):
        raise web.HTTPNotFound()
    if "sin-largo" not in request.query:
        return web.FileResponse(ruta)
    respuesta = web.StreamResponse()
    respuesta.content_type = "application/octet-stream"
    if request.version >= (1, 1):
        respuesta.enable_chunked_encoding()
    await respuesta.prepare(request)
    with open(ruta, "rb") as f:
        for pieza in iter(lambda: f.read(len(PATRON)), b""):
            await respuesta.write(pieza)
    await respuesta.write_eof()
    return respuesta


async def enviar_patron(request, total, con_largo):
    respuesta = web.StreamResponse()
    respuesta.content_type = "application/octet-stream"
    if con_largo:
        respuesta.content_length = total
    elif request.version >= (1, 1):
        respuesta.enable_chunked_encoding()
    # Without a length, HTTP/1.0 (Wine speaks it through a proxy) ends the body by closing.
    await respuesta.prepare(request)
    enviados = 0
    while enviados < total:
        n = min(len(PATRON), total - enviados)
        await respuesta.write(PATRON[:n])
        enviados += n
    await respuesta.write_eof()
    return respuesta


async def bytes_con_largo(request):
    return await enviar_patron(request, int(request.match_info["n"]), True)


async def bytes_sin_largo(request):
    return await enviar_patron(request, int(request.match_info["n"]), False)


def aplicacion(bd, carpeta_archivos):
    app = web.Application()
    app["bd"] = bd
    app["archivos"] = carpeta_archivos
    # Catalogue ids are whole numbers of either sign.
    app.router.add_get(r"/{id:-?\d+}/l", _documento("catalogos"))
    app.router.add_get(r"/{id:-?\d+}/v", _documento("manifiestos"))
    app.router.add_get("/descargas/{nombre}", archivo)
    app.router.add_get("/descargas/{grupo}/{nombre}", archivo)
    app.router.add_get(r"/pruebas/bytes/{n:\d+}", bytes_con_largo)
    app.router.add_get(r"/pruebas/sin-largo/{n:\d+}", bytes_sin_largo)
    modulos.agregar(app)
    return app
