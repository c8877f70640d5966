"""The SQL gateway: POST of {"q": action, "p": [parameters]} to "/qnv", "/dunek" or "/<company id>".

Replies are delimited tables sent as one JSON string literal:
    "<col>~<col><|><field>~<field>|*<field>~<field>"
Only the actions registered below are answered; any other "q" (an unknown action or SQL
text) gets the database's error reply, with status 200 as the real gateway sends it.

To add an action: write a function (ctx) -> Tabla and decorate it with @accion("Name").
ctx.empresa is the company id of the path (None on "/qnv" and "/dunek"), ctx.p the parameter list and
ctx.bd the cloud's SQLite connection.
"""
import json
from dataclasses import dataclass

from aiohttp import web

from . import semilla

PREFIJO_ERROR_BD = "[ODBC Driver 17 for SQL Server][SQL Server]"

ACCIONES = {}

# "/qnv" the program's own, "/dunek" the agencies' list of internal staff.
RUTAS_SIN_EMPRESA = ("qnv", "dunek")


def accion(nombre):
    def registrar(funcion):
        ACCIONES[nombre.lower()] = funcion
        return funcion
    return registrar


@dataclass
class Tabla:
    columnas: list
    filas: list


@dataclass
class Contexto:
    bd: object
    empresa: object
    p: list


def texto_de_tabla(tabla):
    """The table as the gateway frames it, before JSON quoting."""
    filas = "|*".join("~".join("" if v is None else str(v) for v in fila) for fila in tabla.filas)
    return "~".join(tabla.columnas) + "<|>" + filas


def respuesta_tabla(tabla):
    return web.Response(text=json.dumps(texto_de_tabla(tabla)), content_type="application/json")


def respuesta_error_bd(mensaje):
    return web.Response(text=PREFIJO_ERROR_BD + mensaje, content_type="application/json")


@accion("Login")
def login(ctx):
    usuario, clave = (ctx.p + ["", ""])[:2]
    fila = ctx.bd.execute(
        "SELECT u.clave_sha, e.nombre, u.nombre, e.id, u.id, u.admin, u.tipo, u.expira "
        "FROM usuarios u JOIN empresas e ON e.id = u.id_empresa WHERE u.usuario = ?", (str(usuario),)).fetchone()
    if fila is None:
        return Tabla(["Res"], [["NoExiste"]])
    if not semilla.verificar_clave(fila[0], str(clave)):
        return Tabla(["Res"], [["NoPass"]])
    return Tabla(["Res", "Empresa", "Usuario", "ID_Empresa", "ID_Usuario", "Admin", "Tipo", "Expira"],
                 [["Logon", *fila[1:]]])


@accion("Modulos_Usuario_TB")
def modulos_usuario(ctx):
    id_usuario = int(ctx.p[0]) if ctx.p else 0
    filas = ctx.bd.execute(
        "SELECT a.id, a.nombre, p.grupo, p.color, a.version FROM permisos p "
        "JOIN aplicaciones a ON a.id = p.id_aplicacion WHERE p.id_usuario = ? ORDER BY p.grupo, a.id",
        (id_usuario,)).fetchall()
    return Tabla(["ID_Aplicacion", "Nombre", "Grupo", "Color", "Version"], [list(f) for f in filas])


async def atender(request):
    ruta = request.match_info["ruta"]
    if ruta not in RUTAS_SIN_EMPRESA and not ruta.isdigit():
        raise web.HTTPNotFound()
    try:
        pedido = json.loads(await request.text())
        q, p = str(pedido["q"]), pedido.get("p", [])
    except (ValueError, KeyError, TypeError):
        return respuesta_error_bd("Incorrect syntax near the request.")
    funcion = ACCIONES.get(q.lower())
    if funcion is None:
        return respuesta_error_bd(f"Could not find stored procedure '{q}'.")
    ctx = Contexto(request.app["bd"], None if ruta in RUTAS_SIN_EMPRESA else int(ruta), list(p))
    return respuesta_tabla(funcion(ctx))


def aplicacion(bd):
    app = web.Application()
    app["bd"] = bd
    app.router.add_post("/{ruta}", atender)
    return app
