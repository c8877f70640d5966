"""The users, permissions and groups pages of the administration window.

On "/qnv" (or a test's own numeric path that is no agency):
    Usuario_Listar [empresa, usuario]                 ID_Usuario, nameUser, Nombre, Pass, Admin, Expira, Activo
    Usuario_Editar [empresa, id, usuario, "", nombre, admin, activo, expira]     Res
    ChangePass [id, clave]                            Res (the password, "Expira" = today)
    VigenciaUPD [id, fecha or null]                   Res
    Usuario_Permisos_ListarTB [empresa, usuario]      ID_Usuario, Nombre, Aplicaciones
    Usuario_Permisos_UPD_TB [id, aplicaciones]        Res (15 characters "0"/"1" only)
    Empresa_Grupo_Listar [empresa]                    ID_Grupo, Identificador, Nombre
    Empresa_Grupo_Usuario_Listar [grupo, empresa]     ID_Usuario, Nombre
    Empresa_GrupoADDUPD [grupo, nombre]               Res ("Existe" for a name the agency has)
    Empresa_Grupo_UsuarioADDUPD [usuario, grupo]      Res
    Empresa_Grupo_DEL [grupo]                         Res ("NoVacio" while it has members), Externo
    Usuario_Agregar [empresa, nombre]                 Res ("Existe"), Externo, ID_Usuario
    Empresa_Grupo_ADD [empresa, identificador]        Res ("Existe"), Externo
On an agency's own path "/<id>" the repeats "Usuario_Agregar_Externo", "Empresa_Grupo_ADD" and
"Empresa_Grupo_DEL" are answered "OK" and change nothing: tests read the request log.

Like the real gateway, "Usuario_Listar" answers every password in clear. A new user and a
reset get the default password with "Expira" = today. Any non-zero "Activo" counts as true.
A text holding "~" or "|*" (the reply's own separators) is refused with "Res" "Invalido".

Agencies 70 to 79 start from the same template, so each test takes an agency of its own;
71-75 are plain, 76-79 have "Externo" set. User k of agency e has the id e * 100 + k.
"""
import datetime

from . import semilla
from .pasarela import Tabla, accion

CLAVE_POR_DEFECTO = "80716"
PERMISOS_NUEVO = "0" * 15
AGENCIAS = range(70, 80)
EXTERNAS = range(76, 80)

# k, usuario (the agency id follows), clave, nombre, admin, expira, activo, aplicaciones, grupo (k)
PLANTILLA = [
    (1, "jefe", "Jefa#{e}", "Jefa de Operación", 4, "", 1, "111111111111111", 1),
    (2, "lider", "Lider#{e}", "Líder Comercial", 3, "2030-06-30", 1, "101000000000000", 1),
    (3, "carlos", "Carlos#{e}", "Carlos Pérez", 2, "", 1, "1010", 1),
    (4, "diana", CLAVE_POR_DEFECTO, "Diana López", 1, "2024-02-29", -1, "10100000000000011111", 2),
    (5, "pedro", "Pedro#{e}", "Pedro Inactivo", 2, "", 0, "1x1?000000000 0", 2),
    (6, "admin", "Admin#{e}", "Admin Sistema", 4, "", 1, "", 1),
]

# k, identificador, nombre
GRUPOS = [
    (1, "10", "Operaciones"),
    (2, "20", "Comercial"),
    (3, "30", "Contabilidad"),
]


def sembrar(bd):
    """The template agencies, their users (with the clear copy "Perfil" reads) and groups."""
    bd.executescript("""
        CREATE TABLE cuentas (id INTEGER PRIMARY KEY, activo INTEGER, aplicaciones TEXT);
        CREATE TABLE grupos (id INTEGER PRIMARY KEY, id_empresa INTEGER, identificador TEXT, nombre TEXT);
        CREATE TABLE miembros (id_usuario INTEGER PRIMARY KEY, id_grupo INTEGER);
        CREATE TABLE externas (id INTEGER PRIMARY KEY);
    """)
    for e in AGENCIAS:
        bd.execute("INSERT INTO empresas VALUES (?,?)", (e, f"Agencia {e}"))
        for k, usuario, clave, nombre, admin, expira, activo, aplicaciones, grupo in PLANTILLA:
            ident, clave = e * 100 + k, clave.format(e=e)
            bd.execute("INSERT INTO usuarios VALUES (?,?,?,?,?,?,?,?)",
                       (ident, e, f"{usuario}{e}", semilla.hash_clave(clave), nombre, admin, 2, expira))
            bd.execute("INSERT INTO perfiles VALUES (?,?,?)", (ident, clave, ""))
            bd.execute("INSERT INTO cuentas VALUES (?,?,?)", (ident, activo, aplicaciones))
            bd.execute("INSERT INTO miembros VALUES (?,?)", (ident, e * 100 + grupo))
        for k, identificador, nombre in GRUPOS:
            bd.execute("INSERT INTO grupos VALUES (?,?,?,?)", (e * 100 + k, e, identificador, nombre))
    bd.executemany("INSERT INTO externas VALUES (?)", [(e,) for e in EXTERNAS])
    bd.commit()


def _p(ctx, n):
    return (ctx.p + [None] * n)[:n]


def _entero(valor):
    try:
        return int(float(str(valor).replace(",", ".")))
    except (TypeError, ValueError):
        return 0


def _texto(valor):
    return "" if valor is None else str(valor)


def _invalido(*textos):
    return any("~" in _texto(t) or "|*" in _texto(t) for t in textos)


def _res(valor, **extra):
    return Tabla(["Res", *extra], [[valor, *extra.values()]])


def _en_agencia(ctx):
    """True on an agency's own path (the repeats), rather than the program's."""
    return ctx.empresa is not None and ctx.bd.execute(
        "SELECT 1 FROM empresas WHERE id = ?", (ctx.empresa,)).fetchone() is not None


def _externo(bd, empresa):
    return "SI" if bd.execute("SELECT 1 FROM externas WHERE id = ?", (empresa,)).fetchone() else "NO"


def _hoy():
    return datetime.date.today().isoformat()


@accion("Usuario_Listar")
def usuario_listar(ctx):
    empresa, _usuario = _p(ctx, 2)
    filas = ctx.bd.execute(
        "SELECT u.id, u.usuario, u.nombre, p.clave, u.admin, u.expira, coalesce(c.activo, 1) FROM usuarios u "
        "LEFT JOIN perfiles p ON p.id = u.id LEFT JOIN cuentas c ON c.id = u.id WHERE u.id_empresa = ? "
        "ORDER BY u.id", (_entero(empresa),)).fetchall()
    return Tabla(["ID_Usuario", "nameUser", "Nombre", "Pass", "Admin", "Expira", "Activo"], [list(f) for f in filas])


@accion("Usuario_Editar")
def usuario_editar(ctx):
    empresa, ident, _usuario, _vacio, nombre, admin, activo, expira = _p(ctx, 8)
    if _invalido(nombre, expira):
        return _res("Invalido")
    ident = _entero(ident)
    cambiados = ctx.bd.execute("UPDATE usuarios SET nombre = ?, admin = ?, expira = ? WHERE id = ? AND id_empresa = ?",
                               (_texto(nombre), _entero(admin), _texto(expira), ident, _entero(empresa))).rowcount
    if not cambiados:
        return _res("NoExiste")
    ctx.bd.execute("INSERT INTO cuentas VALUES (?, ?, coalesce((SELECT aplicaciones FROM cuentas WHERE id = ?), ?)) "
                   "ON CONFLICT(id) DO UPDATE SET activo = excluded.activo",
                   (ident, 1 if _entero(activo) else 0, ident, PERMISOS_NUEVO))
    ctx.bd.commit()
    return _res("OK")


def _poner_clave(bd, ident, clave):
    cambiados = bd.execute("UPDATE usuarios SET clave_sha = ?, expira = ? WHERE id = ?",
                           (semilla.hash_clave(clave), _hoy(), ident)).rowcount
    if cambiados:
        bd.execute("INSERT OR REPLACE INTO perfiles VALUES (?, ?, coalesce((SELECT correo FROM perfiles WHERE id = ?), ''))",
                   (ident, clave, ident))
    return cambiados


@accion("ChangePass")
def change_pass(ctx):
    ident, clave = _p(ctx, 2)
    cambiados = _poner_clave(ctx.bd, _entero(ident), _texto(clave))
    ctx.bd.commit()
    return _res("OK" if cambiados else "NoExiste")


@accion("VigenciaUPD")
def vigencia_upd(ctx):
    ident, fecha = _p(ctx, 2)
    if fecha is not None:
        try:
            datetime.date.fromisoformat(str(fecha))
        except ValueError:
            return _res("Invalido")
    cambiados = ctx.bd.execute("UPDATE usuarios SET expira = ? WHERE id = ?", (_texto(fecha), _entero(ident))).rowcount
    ctx.bd.commit()
    return _res("OK" if cambiados else "NoExiste")


@accion("Usuario_Permisos_ListarTB")
def permisos_listar(ctx):
    empresa, _usuario = _p(ctx, 2)
    filas = ctx.bd.execute(
        "SELECT u.id, u.nombre, coalesce(c.aplicaciones, '') FROM usuarios u LEFT JOIN cuentas c ON c.id = u.id "
        "WHERE u.id_empresa = ? ORDER BY u.id", (_entero(empresa),)).fetchall()
    return Tabla(["ID_Usuario", "Nombre", "Aplicaciones"], [list(f) for f in filas])


@accion("Usuario_Permisos_UPD_TB")
def permisos_upd(ctx):
    ident, aplicaciones = _p(ctx, 2)
    aplicaciones = _texto(aplicaciones)
    if len(aplicaciones) != 15 or set(aplicaciones) - {"0", "1"}:
        return _res("Invalido")
    ident = _entero(ident)
    ctx.bd.execute("INSERT INTO cuentas VALUES (?, 1, ?) ON CONFLICT(id) DO UPDATE SET aplicaciones = excluded.aplicaciones",
                   (ident, aplicaciones))
    ctx.bd.commit()
    return _res("OK")


@accion("Empresa_Grupo_Listar")
def grupo_listar(ctx):
    filas = ctx.bd.execute("SELECT id, identificador, nombre FROM grupos WHERE id_empresa = ? ORDER BY id",
                           (_entero(_p(ctx, 1)[0]),)).fetchall()
    return Tabla(["ID_Grupo", "Identificador", "Nombre"], [list(f) for f in filas])


@accion("Empresa_Grupo_Usuario_Listar")
def grupo_usuario_listar(ctx):
    grupo, empresa = _p(ctx, 2)
    filas = ctx.bd.execute("SELECT u.id, u.nombre FROM miembros m JOIN usuarios u ON u.id = m.id_usuario "
                           "WHERE m.id_grupo = ? AND u.id_empresa = ? ORDER BY u.id",
                           (_entero(grupo), _entero(empresa))).fetchall()
    return Tabla(["ID_Usuario", "Nombre"], [list(f) for f in filas])


@accion("Empresa_GrupoADDUPD")
def grupo_addupd(ctx):
    grupo, nombre = _p(ctx, 2)
    grupo, nombre = _entero(grupo), _texto(nombre)
    if _invalido(nombre):
        return _res("Invalido")
    fila = ctx.bd.execute("SELECT id_empresa FROM grupos WHERE id = ?", (grupo,)).fetchone()
    if fila is None:
        return _res("NoExiste")
    if ctx.bd.execute("SELECT 1 FROM grupos WHERE id_empresa = ? AND nombre = ? COLLATE NOCASE AND id <> ?",
                      (fila[0], nombre, grupo)).fetchone():
        return _res("Existe")
    ctx.bd.execute("UPDATE grupos SET nombre = ? WHERE id = ?", (nombre, grupo))
    ctx.bd.commit()
    return _res("OK")


@accion("Empresa_Grupo_UsuarioADDUPD")
def grupo_usuario_addupd(ctx):
    usuario, grupo = (_entero(v) for v in _p(ctx, 2))
    if ctx.bd.execute("SELECT 1 FROM grupos WHERE id = ?", (grupo,)).fetchone() is None:
        return _res("NoExiste")
    ctx.bd.execute("INSERT OR REPLACE INTO miembros VALUES (?,?)", (usuario, grupo))
    ctx.bd.commit()
    return _res("OK")


@accion("Empresa_Grupo_DEL")
def grupo_del(ctx):
    if _en_agencia(ctx):
        return _res("OK")
    grupo = _entero(_p(ctx, 1)[0])
    fila = ctx.bd.execute("SELECT id_empresa FROM grupos WHERE id = ?", (grupo,)).fetchone()
    if fila is None:
        return _res("NoExiste", Externo="NO")
    externo = _externo(ctx.bd, fila[0])
    if ctx.bd.execute("SELECT 1 FROM miembros WHERE id_grupo = ?", (grupo,)).fetchone():
        return _res("NoVacio", Externo=externo)
    ctx.bd.execute("DELETE FROM grupos WHERE id = ?", (grupo,))
    ctx.bd.commit()
    return _res("OK", Externo=externo)


@accion("Usuario_Agregar")
def usuario_agregar(ctx):
    empresa, nombre = _p(ctx, 2)
    empresa, nombre = _entero(empresa), _texto(nombre)
    externo = _externo(ctx.bd, empresa)
    if _invalido(nombre) or not nombre or " " in nombre:
        return _res("Invalido", Externo=externo, ID_Usuario="")
    if ctx.bd.execute("SELECT 1 FROM usuarios WHERE usuario = ?", (nombre,)).fetchone():
        return _res("Existe", Externo=externo, ID_Usuario="")
    cursor = ctx.bd.execute("INSERT INTO usuarios (id_empresa, usuario, clave_sha, nombre, admin, tipo, expira) "
                            "VALUES (?,?,?,?,2,2,?)",
                            (empresa, nombre, semilla.hash_clave(CLAVE_POR_DEFECTO), nombre, _hoy()))
    ident = cursor.lastrowid
    ctx.bd.execute("INSERT INTO perfiles VALUES (?,?,'')", (ident, CLAVE_POR_DEFECTO))
    ctx.bd.execute("INSERT INTO cuentas VALUES (?,1,?)", (ident, PERMISOS_NUEVO))
    ctx.bd.commit()
    return _res("OK", Externo=externo, ID_Usuario=ident)


@accion("Usuario_Agregar_Externo")
def usuario_agregar_externo(_ctx):
    return _res("OK")


@accion("Empresa_Grupo_ADD")
def grupo_add(ctx):
    if _en_agencia(ctx):
        return _res("OK")
    empresa, identificador = _p(ctx, 2)
    empresa, identificador = _entero(empresa), _texto(identificador)
    externo = _externo(ctx.bd, empresa)
    if _invalido(identificador) or not identificador:
        return _res("Invalido", Externo=externo)
    if ctx.bd.execute("SELECT 1 FROM grupos WHERE id_empresa = ? AND identificador = ?",
                      (empresa, identificador)).fetchone():
        return _res("Existe", Externo=externo)
    ctx.bd.execute("INSERT INTO grupos (id_empresa, identificador, nombre) VALUES (?,?,?)",
                   (empresa, identificador, "Grupo " + identificador))
    ctx.bd.commit()
    return _res("OK", Externo=externo)
