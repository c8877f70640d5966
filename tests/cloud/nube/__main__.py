"""Runs the local cloud: python3 -m nube --estado DIR [options].

One machine-wide lock keeps a second cloud (another test run) waiting until this one ends,
because port 443 of the cloud's address belongs to the whole machine.
"""
import argparse
import asyncio
import fcntl
import os
import signal
import sqlite3
import ssl

from aiohttp import web

from . import (actualizaciones, administracion, canal, control, cuentas, demo, disco, inicio, modulos, pac, pasarela,
               perfil, portal, semilla)

DOMINIO = "quenvaro.test"


def argumentos():
    a = argparse.ArgumentParser(prog="nube")
    a.add_argument("--estado", required=True, help="folder for the database, archives and log")
    a.add_argument("--certificados", required=True, help="folder made by tests/cloud/autoridad")
    a.add_argument("--direccion", default="127.88.0.1")
    a.add_argument("--mudo", default=os.path.join(os.path.dirname(__file__), "..", "mudo"),
                   help="file naming the silent host's address")
    a.add_argument("--puerto", type=int, default=443)
    a.add_argument("--puerto-pac", type=int, default=8080)
    a.add_argument("--proxy", default="127.88.0.1:3128", help="what the PAC script answers")
    a.add_argument("--cerrojo", default="/tmp/quenvaro-nube.lock")
    a.add_argument("--vida", type=int, default=4 * 3600, help="seconds after which the cloud ends itself")
    return a.parse_args()


def contexto_tls(certificados):
    def cargar(nombre):
        c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        c.load_cert_chain(os.path.join(certificados, nombre + ".crt"), os.path.join(certificados, nombre + ".key"))
        return c

    principal, ajeno = cargar("servidor"), cargar("ajeno")

    def elegir(sock, nombre, _contexto):
        if nombre == "ajeno." + DOMINIO:
            sock.context = ajeno

    principal.sni_callback = elegir
    return principal


def direccion_muda(archivo):
    with open(archivo) as f:
        return next(linea.split()[0] for linea in f if linea.strip() and not linea.startswith("#"))


async def callar(lector, escritor):
    """Holds a connection without a byte in answer, whatever comes, until the peer goes."""
    try:
        while await lector.read(65536):
            pass
    except ConnectionError:
        pass
    finally:
        escritor.close()


def aplicacion(bd, carpeta_archivos):
    fallas = control.Fallas()
    app = web.Application(middlewares=[control.middleware(bd, fallas)], client_max_size=64 << 20)
    app.add_domain("pasarela." + DOMINIO, pasarela.aplicacion(bd))
    app.add_domain("actualizaciones." + DOMINIO, actualizaciones.aplicacion(bd, carpeta_archivos))
    app.add_domain("almacen." + DOMINIO, actualizaciones.aplicacion(bd, carpeta_archivos))
    app.add_domain("ajeno." + DOMINIO, actualizaciones.aplicacion(bd, carpeta_archivos))
    app.add_domain("portal." + DOMINIO, portal.aplicacion())
    canal_ = canal.Canal()
    app.add_domain("canal." + DOMINIO, canal_.aplicacion())
    app_control = control.aplicacion(bd, fallas, carpeta_archivos)
    canal_.agregar_control(app_control)
    inicio.agregar_control(app_control)
    modulos.agregar_control(app_control, carpeta_archivos)
    demo.agregar_control(app_control, os.path.dirname(carpeta_archivos))
    disco.agregar_control(app_control, os.path.dirname(carpeta_archivos))
    app.add_domain("control." + DOMINIO, app_control)
    return app, fallas


async def servir(args, bd, carpeta_archivos):
    app, fallas = aplicacion(bd, carpeta_archivos)
    sitio_pac = web.Application(middlewares=[control.middleware(bd, fallas)])
    sitio_pac.add_domain("pac." + DOMINIO + ":" + str(args.puerto_pac), pac.aplicacion(args.proxy))
    sitio_pac.add_domain("pac." + DOMINIO, pac.aplicacion(args.proxy))

    corredores = []
    for a, puerto, tls in ((app, args.puerto, contexto_tls(args.certificados)), (sitio_pac, args.puerto_pac, None)):
        corredor = web.AppRunner(a, access_log=None)
        await corredor.setup()
        await web.TCPSite(corredor, args.direccion, puerto, ssl_context=tls, reuse_address=True).start()
        corredores.append(corredor)
    mudo = await asyncio.start_server(callar, direccion_muda(args.mudo), args.puerto, reuse_address=True)

    with open(os.path.join(args.estado, "listo"), "w") as f:
        f.write(str(os.getpid()))
    fin = asyncio.Event()
    bucle = asyncio.get_running_loop()
    for s in (signal.SIGTERM, signal.SIGINT):
        bucle.add_signal_handler(s, fin.set)
    # A run that never reaches its clean-up must not hold the machine's lock for ever.
    bucle.call_later(args.vida, fin.set)
    await fin.wait()
    mudo.close()
    for corredor in corredores:
        await corredor.cleanup()


def main():
    args = argumentos()
    os.makedirs(args.estado, exist_ok=True)
    cerrojo = open(args.cerrojo, "a")
    fcntl.flock(cerrojo, fcntl.LOCK_EX)
    carpeta_archivos = os.path.join(args.estado, "archivos")
    ruta_bd = os.path.join(args.estado, "nube.sqlite")
    semilla.sembrar(ruta_bd, carpeta_archivos)
    bd = sqlite3.connect(ruta_bd)
    perfil.sembrar(bd)
    administracion.sembrar(bd)
    cuentas.sembrar(bd)
    asyncio.run(servir(args, bd, carpeta_archivos))


main()
