"""The maker's web portal (host portal.quenvaro.test).

    GET /                    a page that echoes the query keys it received, with their values
    GET /visitas?usuario=N   {"visitas": [{"consulta": raw query, "claves": [[key, value], ...]}]}
                             for the visits whose "usuario" was N (tests use ids of their own)

The browser under Wine shows no page, so tests read what the portal received from /visitas.
"""
import html

from aiohttp import web


async def pagina(request):
    claves = list(request.query.items())
    request.app["visitas"].append({"consulta": request.query_string, "claves": claves})
    filas = "".join(f"<tr><td>{html.escape(k)}</td><td>{html.escape(v)}</td></tr>" for k, v in claves)
    return web.Response(
        text="<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Portal Quenvaro</title></head>"
             f"<body><h1>Portal Quenvaro</h1><table>{filas}</table></body></html>",
        content_type="text/html", charset="utf-8")


async def visitas(request):
    usuario = request.query.get("usuario", "")
    return web.json_response(
        {"visitas": [v for v in request.app["visitas"] if dict(v["claves"]).get("usuario") == usuario]})


def aplicacion():
    app = web.Application()
    app["visitas"] = []
    app.router.add_get("/", pagina)
    app.router.add_get("/visitas", visitas)
    return app
