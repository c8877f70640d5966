"""The cloud's data, seeded from this one place: a small demo agency, its users and modules.

Add rows here when a new gateway action or document needs data; the tests read the same
values through the actions, so keep ids stable.
"""
import hashlib
import json
import os
import sqlite3
import subprocess
import tempfile

from . import inicio

EMPRESAS = [
    # id, nombre
    (7, "Agencia Demo S.A.S."),
    (8, "Aduanas del Pacífico Ltda."),
]

# The profile level ("admin") decides the administration pages: 1 "Aux" and 2 "User" get the
# password, texts and tariffs pages; 3 "Lider" and 4 "Admin" also the users, permissions and
# groups pages (a Lider grants roles up to Lider); internal staff (ids below 10) get every page.
USUARIOS = [
    # id, id_empresa, usuario, clave, nombre, admin, tipo, expira
    (3, 7, "soporte", "soporte123", "Soporte Quenvaro", 1, 1, ""),
    (15, 7, "ana", "ana123", "Ana Gómez", 4, 2, ""),
    (16, 7, "luis", "luis123", "Luis Peña", 2, 2, "2020-01-31"),
    (17, 7, "nuevo", "nuevo123", "Usuario Sin Módulos", 2, 2, ""),
    (20, 7, "lucia", "lucia123", "Lucía Herrera", 3, 2, ""),
]

APLICACIONES = [
    # id, nombre (label in the dock), version
    (1, "Quenvaro", 1),
    (20, "Declaraciones", 3),
    (21, "Facturación", 1),
    (22, "Inventario", 2),
]

PERMISOS = [
    # id_usuario, id_aplicacion, grupo, color
    (15, 20, "Operación", "#1F6FEB"),
    (15, 21, "Administración", "#2DA44E"),
    (15, 22, "Operación", "#1F6FEB"),
    (16, 20, "Operación", "#1F6FEB"),
    (3, 20, "Operación", "#1F6FEB"),
    (20, 20, "Operación", "#1F6FEB"),
    (20, 22, "Operación", "#1F6FEB"),
]

# Catalogues "/<id>/l": message, program started ("e") and the entries kept current.
CATALOGOS = {
    1: {"m": "Quenvaro está al día", "c": [{"i": 1, "v": 1}], "e": 1},
    20: {"m": "Declaraciones", "c": [{"i": 20, "v": 3}], "e": 20},
    90: {"m": "Módulo de prueba", "c": [{"i": 90, "v": 1}], "e": 90},
}

# Archives served by the update host under "/descargas/"; each gets its manifest "/<id>/v".
ARCHIVOS = {
    # id: (file inside the archive, its contents, version)
    90: ("Prueba.txt", "Módulo de prueba de Quenvaro\r\n" * 200, 1),
}


def hash_clave(clave):
    return hashlib.sha256(clave.encode("utf-8")).hexdigest()


def _sha256_de(ruta):
    h = hashlib.sha256()
    with open(ruta, "rb") as f:
        for bloque in iter(lambda: f.read(65536), b""):
            h.update(bloque)
    return h.hexdigest()


def _crear_archivo(carpeta, nombre, contenido):
    """Packs one file into "<nombre>.7z" with the 7z program; returns the manifest fields."""
    with tempfile.TemporaryDirectory() as tmp:
        fuente = os.path.join(tmp, nombre)
        with open(fuente, "w", encoding="utf-8", newline="") as f:
            f.write(contenido)
        archivo = os.path.join(carpeta, nombre + ".7z")
        if os.path.exists(archivo):
            os.remove(archivo)
        subprocess.run(["7z", "a", "-bd", "-y", archivo, fuente], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return {
            "nombre": nombre + ".7z",
            "url": "/descargas",
            "sha256": _sha256_de(fuente),
            "tambytes": os.path.getsize(fuente),
            "shazip": _sha256_de(archivo),
            "tamzip": os.path.getsize(archivo),
        }


def sembrar(ruta_bd, carpeta_archivos):
    """Creates the cloud's database afresh with the demo data."""
    if os.path.exists(ruta_bd):
        os.remove(ruta_bd)
    os.makedirs(carpeta_archivos, exist_ok=True)
    bd = sqlite3.connect(ruta_bd)
    bd.executescript("""
        CREATE TABLE empresas (id INTEGER PRIMARY KEY, nombre TEXT);
        CREATE TABLE usuarios (id INTEGER PRIMARY KEY, id_empresa INTEGER, usuario TEXT UNIQUE COLLATE NOCASE,
                               clave_sha TEXT, nombre TEXT, admin INTEGER, tipo INTEGER, expira TEXT);
        CREATE TABLE aplicaciones (id INTEGER PRIMARY KEY, nombre TEXT, version INTEGER);
        CREATE TABLE permisos (id_usuario INTEGER, id_aplicacion INTEGER, grupo TEXT, color TEXT);
        CREATE TABLE catalogos (id INTEGER PRIMARY KEY, documento TEXT);
        CREATE TABLE manifiestos (id INTEGER PRIMARY KEY, documento TEXT);
        CREATE TABLE registro (n INTEGER PRIMARY KEY, host TEXT, metodo TEXT, ruta TEXT,
                               cabeceras TEXT, cuerpo BLOB, falla INTEGER, falla_dueno TEXT, falla_tipo TEXT);
    """)
    bd.executemany("INSERT INTO empresas VALUES (?,?)", EMPRESAS)
    bd.executemany("INSERT INTO usuarios VALUES (?,?,?,?,?,?,?,?)",
                   [(i, e, u, hash_clave(c), n, a, t, x) for i, e, u, c, n, a, t, x in USUARIOS])
    bd.executemany("INSERT INTO aplicaciones VALUES (?,?,?)", APLICACIONES)
    bd.executemany("INSERT INTO permisos VALUES (?,?,?,?)", PERMISOS)
    bd.executemany("INSERT INTO catalogos VALUES (?,?)",
                   [(i, json.dumps(d, ensure_ascii=False)) for i, d in CATALOGOS.items()])
    for id_app, (nombre, contenido, version) in ARCHIVOS.items():
        manifiesto = _crear_archivo(carpeta_archivos, nombre, contenido)
        manifiesto["version"] = version
        bd.execute("INSERT INTO manifiestos VALUES (?,?)", (id_app, json.dumps(manifiesto, ensure_ascii=False)))
    inicio.sembrar(bd)
    bd.commit()
    bd.close()


def verificar_clave(clave_sha, clave):
    return clave_sha == hash_clave(clave)
