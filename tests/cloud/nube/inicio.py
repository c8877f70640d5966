"""The sign-in's side of the local cloud: the demo users of every sign-in road, and a control
endpoint with which tests make users of their own (each test its own names, so tests that run
at the same time do not meet).

    POST /usuario  {"usuario": u, "clave": c, "expira": "" | date text, "interno": true (optional),
                    "dueno": P (optional), "admin": level (optional, 0)}: {"id": n}

A user of a profile level above 0 opens the administration window, and gets a clear copy of its
password for "Perfil" (perfil.py), as the seeded users have: its password page checks the old one.

A user name (case ignored) that exists is refused with status 409: a test that took another's
user would sign in as that user and see that user's modules. "interno" makes internal staff
(ids below 10, of which there are few): the cloud hands out a free one, 9 first. The internal
user of a test's run (with "dueno": P, the run's owner, see duenos.py) goes when that run has
ended, so its id is free again: a test run again and again while the cloud runs
(`ctest --repeat`) always finds one.

Demo users (agency 7): ana/ana123 (administrator, no expiry), lucia/lucia123 (Lider),
marta/marta123 (expires 2099-12-31, so the sign-in reads the expiry and goes on), luis/luis123
(expired: forced password change), camila/80716 (expired, with the reset default password),
soporte/soporte123 (internal staff).
"""
import json
import sqlite3

from aiohttp import web

from . import duenos, semilla

# The password that an administrator's reset gives a user.
CLAVE_RESTABLECIDA = "80716"

USUARIOS = [
    # id, id_empresa, usuario, clave, nombre, admin, tipo, expira
    (18, 7, "marta", "marta123", "Marta Ríos", 2, 2, "2099-12-31"),
    (19, 7, "camila", CLAVE_RESTABLECIDA, "Camila Torres", 2, 2, "2024-06-01"),
]

PERMISOS = [
    (18, 20, "Operación", "#1F6FEB"),
    (18, 21, "Administración", "#2DA44E"),
]

# Ids of the users that tests make, and of internal staff in the order they are handed out.
PRIMER_ID_PRUEBA = 1000
IDS_INTERNOS = range(9, 0, -1)


def sembrar(bd):
    bd.executemany("INSERT INTO usuarios VALUES (?,?,?,?,?,?,?,?)",
                   [(i, e, u, semilla.hash_clave(c), n, a, t, x) for i, e, u, c, n, a, t, x in USUARIOS])
    bd.executemany("INSERT INTO permisos VALUES (?,?,?,?)", PERMISOS)


# What holds a user's rows, so that the next user given the id starts without them.
DE_UN_USUARIO = (("usuarios", "id"), ("permisos", "id_usuario"), ("miembros", "id_usuario"), ("perfiles", "id"))


def _liberar_internos(bd, de_ejecuciones):
    """Removes the internal users of runs that have ended."""
    for id_usuario, dueno in list(de_ejecuciones.items()):
        if duenos.vive(dueno):
            continue
        for tabla, columna in DE_UN_USUARIO:
            bd.execute(f"DELETE FROM {tabla} WHERE {columna} = ?", (id_usuario,))
        del de_ejecuciones[id_usuario]


def _id_libre(bd, interno):
    if not interno:
        mayor = bd.execute("SELECT max(id) FROM usuarios").fetchone()[0] or 0
        return max(mayor + 1, PRIMER_ID_PRUEBA)
    usados = {i for (i,) in bd.execute("SELECT id FROM usuarios WHERE id < 10")}
    return next((i for i in IDS_INTERNOS if i not in usados), None)


async def crear_usuario(request):
    datos = json.loads(await request.text())
    bd = request.app["bd"]
    de_ejecuciones = request.app["internos_de_ejecuciones"]
    dueno = str(datos.get("dueno", ""))
    if dueno and not duenos.vive(dueno):
        return web.json_response({"error": f"no run's owner {dueno} runs"}, status=400)
    interno = bool(datos.get("interno"))
    if interno:
        _liberar_internos(bd, de_ejecuciones)
        bd.commit()
    id_usuario = _id_libre(bd, interno)
    if id_usuario is None:
        return web.json_response({"error": "no queda un id interno libre"}, status=409)
    try:
        bd.execute("INSERT INTO usuarios VALUES (?,?,?,?,?,?,?,?)",
                   (id_usuario, int(datos.get("empresa", 7)), datos["usuario"], semilla.hash_clave(datos["clave"]),
                    datos.get("nombre", datos["usuario"]), int(datos.get("admin", 0)), int(datos.get("tipo", 2)),
                    datos.get("expira", "")))
    except sqlite3.IntegrityError:
        return web.json_response({"error": f"el usuario {datos['usuario']} ya existe"}, status=409)
    if int(datos.get("admin", 0)) > 0:
        bd.execute("INSERT INTO perfiles VALUES (?,?,'')", (id_usuario, datos["clave"]))
    bd.commit()
    if interno and dueno:
        de_ejecuciones[id_usuario] = dueno
    return web.json_response({"id": id_usuario})


def agregar_control(app_control):
    app_control["internos_de_ejecuciones"] = {}  # id -> owner of the run that made the user
    app_control.router.add_post("/usuario", crear_usuario)
