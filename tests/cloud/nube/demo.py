"""The demo agency's work modules, published as the maker's cloud publishes real ones: for each
module the seed gives a user, the test work module "ModPrueba.exe" (tests/modules) under the
module's own name, at the version its catalogue names (or its dock row's, when it has no
catalogue): catalogue "/<id>/l", manifest "/<id>/v" and the 7z archive under "/descargas/demo/".

    python3 -m nube.demo DATOS MODPRUEBA_EXE          every demo module (nube-ctl start STATE BUILD)
    python3 -m nube.demo DATOS --id ID [--version N]  one of them again at version N (default: one
                                                      above the published one); the next click updates it

Each published program carries a demo card after its image (the module's name and version,
see tests/modules/ModPrueba.cpp), so the module shows which one it is, and every version is a
file of its own. The control host's "POST /demo/publicar {"id": ID, "version": N}" does the same.
"""
import argparse
import asyncio
import json
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import unicodedata

from aiohttp import web

from .programas import _sha256_de
from .publicar import publicar

GRUPO = "demo"
MARCA = b"QNVDEMO1"
# The program every demo module is made of, kept beside the cloud's data for later versions.
PROGRAMA = os.path.join("demo", "ModPrueba.exe")


def _bd(datos):
    return sqlite3.connect(os.path.join(datos, "nube.sqlite"), timeout=30)


def nombre_de_archivo(nombre):
    """The module's program file name: its dock label without accents or blanks, "Facturación"
    giving "Facturacion.exe"."""
    simple = unicodedata.normalize("NFKD", nombre).encode("ascii", "ignore").decode("ascii")
    return "".join(c for c in simple if c.isalnum()) + ".exe"


def modulos_de_usuarios(bd):
    """(id, label, version) of every module that some user has in the dock, app 1 aside."""
    filas = bd.execute("SELECT DISTINCT a.id, a.nombre, a.version FROM permisos p JOIN aplicaciones a "
                       "ON a.id = p.id_aplicacion WHERE a.id <> 1 ORDER BY a.id").fetchall()
    modulos = []
    for id_, nombre, version in filas:
        catalogo = bd.execute("SELECT documento FROM catalogos WHERE id = ?", (id_,)).fetchone()
        modulos.append((id_, nombre, _version_del_catalogo(catalogo, id_) or int(version)))
    return modulos


def _es_demo(bd, id_):
    fila = bd.execute("SELECT documento FROM manifiestos WHERE id = ?", (id_,)).fetchone()
    return fila is not None and json.loads(fila[0]).get("url") == "/descargas/" + GRUPO


def _version_del_catalogo(fila, id_):
    if fila is None:
        return None
    for entrada in json.loads(fila[0]).get("c", []):
        if entrada.get("i") == id_:
            return int(entrada["v"])
    return None


def _ficha(nombre, version):
    texto = f"nombre={nombre}\nversion={version}\n".encode("utf-8")
    return texto + struct.pack("<I", len(texto)) + MARCA


def _empacar(programa, carpeta, nombre, version):
    """The program under the module's name with its card, packed alone; the manifest fields."""
    fuente = os.path.join(carpeta, nombre_de_archivo(nombre))
    shutil.copyfile(programa, fuente)
    with open(fuente, "ab") as f:
        f.write(_ficha(nombre, version))
    archivo = fuente + ".7z"
    subprocess.run(["7z", "a", "-t7z", "-bd", "-y", archivo, os.path.basename(fuente)], check=True, cwd=carpeta,
                   stdout=subprocess.DEVNULL)
    return archivo, {"nombre": os.path.basename(archivo), "url": "/descargas/" + GRUPO, "version": version,
                     "sha256": _sha256_de(fuente), "tambytes": os.path.getsize(fuente),
                     "shazip": _sha256_de(archivo), "tamzip": os.path.getsize(archivo)}


def _publicar(datos, modulos):
    programa = os.path.join(datos, PROGRAMA)
    with tempfile.TemporaryDirectory() as tmp:
        catalogos, manifiestos, archivos = {}, {}, []
        for id_, nombre, version in modulos:
            archivo, manifiestos[id_] = _empacar(programa, tmp, nombre, version)
            archivos.append(archivo)
            catalogos[id_] = {"m": nombre, "c": [{"i": id_, "v": version}], "e": id_}
        publicar(datos, catalogos=catalogos, manifiestos=manifiestos, archivos=archivos, grupo=GRUPO)
    bd = _bd(datos)
    with bd:
        bd.executemany("UPDATE aplicaciones SET version = ? WHERE id = ?", [(v, i) for i, _, v in modulos])
    bd.close()


def publicar_todos(datos, modprueba):
    os.makedirs(os.path.dirname(os.path.join(datos, PROGRAMA)), exist_ok=True)
    shutil.copyfile(modprueba, os.path.join(datos, PROGRAMA))
    bd = _bd(datos)
    modulos = modulos_de_usuarios(bd)
    bd.close()
    _publicar(datos, modulos)
    return modulos


def publicar_version(datos, id_, version=None):
    """Publishes demo module id_ at version (default: one above its catalogue's); returns
    (label, version). ValueError when id_ is no demo module."""
    bd = _bd(datos)
    demos = [m for m in modulos_de_usuarios(bd) if _es_demo(bd, m[0])]
    bd.close()
    modulo = next((m for m in demos if m[0] == id_), None)
    if modulo is None or not os.path.isfile(os.path.join(datos, PROGRAMA)):
        ids = ", ".join(f"{i} ({n})" for i, n, _ in demos) or "none"
        raise ValueError(f"app {id_} is no demo module; the demo modules are {ids}")
    nombre = modulo[1]
    version = modulo[2] + 1 if version is None else int(version)
    _publicar(datos, [(id_, nombre, version)])
    return nombre, version


async def atender_publicar(request):
    try:
        orden = json.loads(await request.text())
        # Packing takes a moment: the cloud goes on serving meanwhile.
        nombre, version = await asyncio.get_running_loop().run_in_executor(
            None, publicar_version, request.app["datos"], int(orden["id"]), orden.get("version"))
    except (ValueError, KeyError, TypeError) as e:
        return web.json_response({"error": str(e)}, status=400)
    return web.json_response({"nombre": nombre, "version": version})


def agregar_control(app_control, datos):
    app_control["datos"] = datos
    app_control.router.add_post("/demo/publicar", atender_publicar)


def main():
    a = argparse.ArgumentParser(prog="nube.demo")
    a.add_argument("datos")
    a.add_argument("modprueba", nargs="?")
    a.add_argument("--id", type=int)
    a.add_argument("--version", type=int)
    args = a.parse_args()
    if args.id is None:
        for id_, nombre, version in publicar_todos(args.datos, args.modprueba):
            print(f"nube: demo module {id_} \"{nombre}\" published at version {version}")
        return
    try:
        nombre, version = publicar_version(args.datos, args.id, args.version)
    except ValueError as e:
        print(f"nube: {e}", file=sys.stderr)
        sys.exit(1)
    print(f"nube: demo module {args.id} \"{nombre}\" published at version {version}")


if __name__ == "__main__":
    main()
