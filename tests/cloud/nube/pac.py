"""Proxy auto-configuration scripts, served over plain HTTP as browsers fetch them."""
from aiohttp import web

TIPO_PAC = "application/x-ns-proxy-autoconfig"


def aplicacion(proxy):
    async def por_proxy(_request):
        return web.Response(text=f'function FindProxyForURL(url, host) {{ return "PROXY {proxy}"; }}\n',
                            content_type=TIPO_PAC)

    async def directo(_request):
        return web.Response(text='function FindProxyForURL(url, host) { return "DIRECT"; }\n',
                            content_type=TIPO_PAC)

    app = web.Application()
    app.router.add_get("/proxy.pac", por_proxy)
    app.router.add_get("/directo.pac", directo)
    return app
