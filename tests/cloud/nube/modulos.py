"""The test work module "ModPrueba.exe" (tests/modules) on the update host, in two versions.

The fixture tests/modules/modprueba-nube packs both versions and the COM library into
<archivos>/modprueba/v<n>/ and writes their manifest fields to <archivos>/modprueba/ficha.json.
Each test publishes the module under ids of its own, so runs at the same time stay apart and
a fault armed on one test's archive path touches no other test:

    GET  /modprueba/<id>/v<n>/<name>        (update host) the archives of version n
    POST /modprueba/publicar {"id": N, "version": n, "variante": V, "usuario": U, "programa": P}
        (control host)
    POST /modprueba/ids {"cantidad": n}     (control host) {"id": N}: ids N to N + n - 1, which
        the cloud gives no other request in its life; all above the ids tests name by hand

"publicar" writes catalogue N ({"m", "c": [program N at version n, COM library N+1 with "r": 1],
"e": N}), manifest N (the program) and manifest N+1 (the library); with "usuario", user U
also gets the module in the dock (application N "Módulo de prueba", group "Pruebas"); with
"programa" ("ModPruebaB.exe", "ModPruebaC.exe" or "Facturación_ñ€ő.exe"), the same program
under that name. Variants, for the faults the launcher must survive: "" as built; "sin-c"
(catalogue without "c"); "id-texto" (the program's entry id is a text); "version-texto" (the manifest's "version" is a text);
"sin-nombre" (the manifest lacks "nombre"); "tamzip-texto" (the archive's size is a text,
under the installer's spelling "tamZip"); "sin-shazip" (no archive digest); "version-distinta" (the manifest's version is not the
catalogue's); "archivo-malo" (the archive's digest differs);
"contenido-malo" (the unpacked file's digest differs); "sin-programa" (catalogue "e" names an
id that nothing installs).
"""
import json
import os

from aiohttp import web

CARPETA = "modprueba"
OTRO_DIGESTO = "0" * 64
# The first id the cloud hands out, above every id that a test or the seed names by hand.
PRIMER_ID_PROPIO = 40000


def _ficha(app):
    with open(os.path.join(app["archivos"], CARPETA, "ficha.json"), encoding="utf-8") as f:
        return json.load(f)


async def archivo(request):
    version = request.match_info["version"]
    nombre = request.match_info["nombre"]
    ruta = os.path.join(request.app["archivos"], CARPETA, "v" + version, nombre)
    if nombre.startswith(".") or not os.path.isfile(ruta):
        raise web.HTTPNotFound()
    return web.FileResponse(ruta)


def documentos(ficha, id_, version, variante, nombre=""):
    url = f"/modprueba/{id_}/v{version}"
    datos = ficha[str(version)]["otros"][nombre] if nombre else ficha[str(version)]["programa"]
    programa = dict(datos, url=url, version=version)
    componente = dict(ficha[str(version)]["componente"], url=url, version=1)
    catalogo = {"m": "Módulo de prueba", "c": [{"i": id_, "v": version}, {"i": id_ + 1, "v": 1, "r": 1}], "e": id_}
    if variante == "sin-c":
        del catalogo["c"]
    elif variante == "id-texto":
        catalogo["c"][0]["i"] = "uno"
    elif variante == "version-texto":
        programa["version"] = "dos"
    elif variante == "tamzip-texto":
        programa["tamZip"] = str(programa.pop("tamzip"))
    elif variante == "version-distinta":
        programa["version"] = version + 1
    elif variante == "sin-shazip":
        del programa["shazip"]
    elif variante == "sin-nombre":
        del programa["nombre"]
    elif variante == "archivo-malo":
        programa["shazip"] = OTRO_DIGESTO
    elif variante == "contenido-malo":
        programa["sha256"] = OTRO_DIGESTO
    elif variante == "sin-programa":
        catalogo["e"] = id_ + 2
    elif variante:
        raise ValueError(variante)
    return catalogo, programa, componente


async def publicar(request):
    orden = json.loads(await request.text())
    id_, version = int(orden["id"]), int(orden.get("version", 1))
    try:
        catalogo, programa, componente = documentos(_ficha(request.app), id_, version, orden.get("variante", ""),
                                                    orden.get("programa", ""))
    except (ValueError, KeyError) as e:
        return web.json_response({"error": f"variante desconocida: {e}"}, status=400)
    bd = request.app["bd"]
    with bd:
        bd.execute("INSERT OR REPLACE INTO catalogos (id, documento) VALUES (?, ?)",
                   (id_, json.dumps(catalogo, ensure_ascii=False)))
        bd.executemany("INSERT OR REPLACE INTO manifiestos (id, documento) VALUES (?, ?)",
                       [(id_, json.dumps(programa)), (id_ + 1, json.dumps(componente))])
        if "usuario" in orden:
            bd.execute("INSERT OR REPLACE INTO aplicaciones (id, nombre, version) VALUES (?, ?, ?)",
                       (id_, "Módulo de prueba", version))
            bd.execute("DELETE FROM permisos WHERE id_usuario = ? AND id_aplicacion = ?", (int(orden["usuario"]), id_))
            bd.execute("INSERT INTO permisos VALUES (?, ?, ?, ?)", (int(orden["usuario"]), id_, "Pruebas", "#7A5ABE"))
    return web.json_response({"ok": True})


async def ids(request):
    cantidad = int(json.loads(await request.text()).get("cantidad", 1))
    if cantidad < 1:
        return web.json_response({"error": "cantidad debe ser al menos 1"}, status=400)
    primero = request.app["siguiente_id"]
    request.app["siguiente_id"] = primero + cantidad
    return web.json_response({"id": primero})


def agregar(app_actualizaciones):
    # Catalogue ids are whole numbers of either sign.
    app_actualizaciones.router.add_get(r"/modprueba/{id:-?\d+}/v{version:\d+}/{nombre}", archivo)


def agregar_control(app_control, carpeta_archivos):
    app_control["archivos"] = carpeta_archivos
    app_control["siguiente_id"] = PRIMER_ID_PROPIO
    app_control.router.add_post("/modprueba/publicar", publicar)
    app_control.router.add_post("/modprueba/ids", ids)
