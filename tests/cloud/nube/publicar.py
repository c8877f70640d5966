"""Publishes documents and archives on the running cloud's update host, for fixtures that
tests make at run time from built files.

    python3 -m nube.publicar DATOS FICHA.json

DATOS is the cloud's data folder (<state>/datos); FICHA holds {"catalogos": {id: doc},
"manifiestos": {id: doc}, "archivos": [paths]}. Documents replace those of the same id;
archives are copied where "/descargas/<name>" serves them (or "/descargas/<grupo>/<name>", so
that a group's archives never meet another's of the same name). The cloud reads both per
request.
"""
import json
import os
import shutil
import sqlite3
import sys


def publicar(datos, catalogos=None, manifiestos=None, archivos=(), grupo=""):
    carpeta = os.path.join(datos, "archivos", grupo)
    os.makedirs(carpeta, exist_ok=True)
    for ruta in archivos:
        # Copied under a temporary name and renamed, so a request never sees half a file.
        destino = os.path.join(carpeta, os.path.basename(ruta))
        shutil.copyfile(ruta, destino + ".nuevo")
        os.replace(destino + ".nuevo", destino)
    bd = sqlite3.connect(os.path.join(datos, "nube.sqlite"), timeout=30)
    with bd:
        for tabla, documentos in (("catalogos", catalogos or {}), ("manifiestos", manifiestos or {})):
            bd.executemany(f"INSERT OR REPLACE INTO {tabla} (id, documento) VALUES (?, ?)",
                           [(int(i), json.dumps(d, ensure_ascii=False)) for i, d in documentos.items()])
    bd.close()


def main():
    datos, ficha = sys.argv[1], sys.argv[2]
    with open(ficha, encoding="utf-8") as f:
        contenido = json.load(f)
    publicar(datos, contenido.get("catalogos"), contenido.get("manifiestos"), contenido.get("archivos", ()))


if __name__ == "__main__":
    main()
