"""The own profile of the administration window: "Perfil" and "ChangeMailPass".

Like the real gateway, "Perfil" answers the password in clear, so the cloud keeps a clear
copy (table "perfiles", beside the hash that "Login" checks) for the users seeded here and in
the other seed lists; "ChangeMailPass" updates both and gives the new password 30 days of
validity. Users made at run time have no clear copy, their "Pass" comes back empty, unless they
were made with a profile level (inicio.py).
"""
import datetime

from . import inicio, semilla
from .pasarela import Tabla, accion

EMPRESAS = [
    # id, nombre
    (44, "Agencia Cuarenta y Cuatro"),
    (45, "Agencia de Pruebas"),
]

USUARIOS = [
    # id, id_empresa, usuario, clave, nombre, admin (level), tipo, expira, correo
    (5, 44, "interno44", "Interno#44", "Soporte Interno", 2, 1, "", "interno@quenvaro.test"),
    (40, 44, "usuario44", "Usuario#44", "Usuario 44", 2, 2, "", "usuario44@agencia44.test"),
    (41, 44, "lider44", "Lider#44", "Líder 44", 3, 2, "", "lider44@agencia44.test"),
    (42, 45, "lider45", "Lider#45", "Líder 45", 3, 2, "2031-12-31", "lider45@agencia45.test"),
    (43, 45, "sinadmin45", "Sinadmin#45", "Sin Administración", 0, 2, "", ""),
    (46, 45, "admin45", "Admin#45", "Administradora 45", 4, 2, "", "admin45@agencia45.test"),
    # One user per test that changes a password, so tests that run together stay apart.
    (50, 45, "clave50", "Clave#50", "Clave Cincuenta", 3, 2, "", "clave50@agencia45.test"),
    (51, 45, "clave51", "Clave#51", "Clave Cincuenta y Uno", 3, 2, "", "clave51@agencia45.test"),
    (52, 45, "clave52", "Clave#52", "Clave Cincuenta y Dos", 3, 2, "", "clave52@agencia45.test"),
    (53, 45, "clave53", "Clave#53", "Clave Cincuenta y Tres", 3, 2, "", "clave53@agencia45.test"),
    (60, 45, "vencido", "Vencido#60", "Usuario Vencido", 2, 2, "2020-01-31", "vencido@agencia45.test"),
    (61, 45, "reiniciado", "80716", "Usuario Reiniciado", 2, 2, "2020-01-31", "reiniciado@agencia45.test"),
]

DIAS_VALIDEZ = 30


def sembrar(bd):
    """This module's agencies and users, and the clear copy and e-mail of every seeded user."""
    bd.execute("CREATE TABLE perfiles (id INTEGER PRIMARY KEY, clave TEXT, correo TEXT)")
    bd.executemany("INSERT INTO empresas VALUES (?,?)", EMPRESAS)
    bd.executemany("INSERT INTO usuarios VALUES (?,?,?,?,?,?,?,?)",
                   [(i, e, u, semilla.hash_clave(c), n, a, t, x) for i, e, u, c, n, a, t, x, _m in USUARIOS])
    bd.executemany("INSERT INTO perfiles VALUES (?,?,?)", [(i, c, m) for i, _e, _u, c, *_r, m in USUARIOS])
    bd.executemany("INSERT INTO perfiles VALUES (?,?,'')",
                   [(i, c) for i, _e, _u, c, *_r in semilla.USUARIOS + inicio.USUARIOS])
    bd.commit()


def _id_usuario(ctx):
    try:
        return int(ctx.p[0])
    except (IndexError, TypeError, ValueError):
        return 0


@accion("Perfil")
def perfil(ctx):
    filas = ctx.bd.execute("SELECT u.admin, p.correo, p.clave, u.expira FROM usuarios u "
                           "LEFT JOIN perfiles p ON p.id = u.id WHERE u.id = ?", (_id_usuario(ctx),)).fetchall()
    return Tabla(["Admin", "Correo", "Pass", "Expira"], [list(f) for f in filas])


@accion("ChangeMailPass")
def cambiar_correo_y_clave(ctx):
    clave, correo = (ctx.p + ["", "", ""])[1:3]
    expira = (datetime.date.today() + datetime.timedelta(days=DIAS_VALIDEZ)).isoformat()
    id_usuario = _id_usuario(ctx)
    cambiados = ctx.bd.execute("UPDATE usuarios SET clave_sha = ?, expira = ? WHERE id = ?",
                               (semilla.hash_clave(str(clave)), expira, id_usuario)).rowcount
    if cambiados:
        ctx.bd.execute("INSERT OR REPLACE INTO perfiles VALUES (?,?,?)", (id_usuario, str(clave), str(correo)))
    ctx.bd.commit()
    return Tabla(["Res"], [["OK" if cambiados else "NoExiste"]])
