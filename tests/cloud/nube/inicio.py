"""The sign-in's side of the local cloud: the demo users of every sign-in road, and a control
endpoint with which tests make users of their own (each test its own names, so tests that run
at the same time do not meet).

    POST /usuario  {"usuario": u, "clave": c, "expira": "" | date text, "id": n (optional)}: {"id": n}

A user name (case ignored) or id that exists is refused with status 409: a test that took
another's user would sign in as that user and see that user's modules.

Demo users (agency 7): ana/ana123 (administrator, no expiry), lucia/lucia123 (Lider),
marta/marta123 (expires 2099-12-31, so the sign-in reads the expiry and goes on), luis/luis123
(expired: forced password change), camila/80716 (expired, with the reset default password),
soporte/soporte123 (internal staff).
"""
import json
import sqlite3

from aiohttp import web

from . import semilla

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

# Ids of the users that tests make; the internal ones (below 10) come from the request.
PRIMER_ID_PRUEBA = 1000


def sembrar(bd):
    bd.executemany("INSERT INTO usuarios VALUES (?,?,?,?,?,?,?,?)",
                   [(i, e, u, semilla.hash_clave(c), n, a, t, x) for i, e, u, c, n, a, t, x in USUARIOS])
    bd.executemany("INSERT INTO permisos VALUES (?,?,?,?)", PERMISOS)


async def crear_usuario(request):
    datos = json.loads(await request.text())
    bd = request.app["bd"]
    id_usuario = datos.get("id")
    if id_usuario is None:
        mayor = bd.execute("SELECT max(id) FROM usuarios").fetchone()[0] or 0
        id_usuario = max(mayor + 1, PRIMER_ID_PRUEBA)
    try:
        bd.execute("INSERT INTO usuarios VALUES (?,?,?,?,?,?,?,?)",
                   (int(id_usuario), int(datos.get("empresa", 7)), datos["usuario"], semilla.hash_clave(datos["clave"]),
                    datos.get("nombre", datos["usuario"]), int(datos.get("admin", 0)), int(datos.get("tipo", 2)),
                    datos.get("expira", "")))
    except sqlite3.IntegrityError:
        return web.json_response({"error": f"el usuario {datos['usuario']} o el id {id_usuario} ya existe"}, status=409)
    bd.commit()
    return web.json_response({"id": int(id_usuario)})


def agregar_control(app_control):
    app_control.router.add_post("/usuario", crear_usuario)
