"""The administration pages' gateway actions: texts and follow-ups, tariffs, and the agency and
user switch of internal staff.

On the company path "/<id>" (the agency id also comes as a parameter):
    Textos_Listar [empresa]                          ID_Tipo, Nombre, Campo, Clase, Modulo
        (Clase "0": a follow-up, Campo its mandatory flag; else a text, Campo its default text)
    Textos_DEL [id, empresa]                         Res
    Seguimientos_DEL [empresa, id]                   Res
    Addon_ADDUPD [empresa, id (0: new), nombre, descripcion]    Res, ID
    Seguimiento_ADDUPD [empresa, texto, modulo, obligatorio]    Res, ID
        (no id: a follow-up with the same text is updated, otherwise one is added)
    Tarifa_Listar [empresa]                          ID_Tarifa, Nombre, Valor, Moneda
    Tarifas_DEL [empresa, id]                        Res
On the agencies path "/dunek": Quenvaro_Agencias []  ID_Cliente, Corto
On "/qnv": Usuario_Listar_QNV [agency id]            Nombre, ID_Usuario

An agency's texts and tariffs start as the template below the first time it is asked for, so
each test takes an agency id of its own and finds the same rows. Deleting an id that is not
there succeeds without deleting anything, as the real gateway does.
"""
from . import semilla
from .pasarela import Tabla, accion

# Agencies and users of the switch (agencies 7 and 8 and agency 7's users come from semilla;
# the switch's tests take users 80 and 81, the program's end-to-end test user 82).
EMPRESAS = [
    (9, "Agencia Norte S.A."),
]

USUARIOS = [
    # id, id_empresa, usuario, clave, nombre, admin, tipo, expira
    (80, 8, "marcela", "marcela123", "Marcela Ruiz", 1, 2, ""),
    (81, 8, "jorge", "jorge123", "Jorge Díaz", 0, 2, ""),
    (82, 9, "pilar", "pilar123", "Pilar Soto", 1, 2, ""),
]

PERMISOS = [
    (80, 22, "Bodega", "#8250DF"),
    (82, 21, "Administración", "#2DA44E"),
]

# Texts of a new agency: nombre, campo, clase, modulo.
TEXTOS = [
    ("Llegada de la mercancía", "1", "0", 0),
    ("Pago de tributos", "0", "0", 3),
    ("Levante autorizado", "1", "0", 4),
    ("Observaciones", "Mercancía nueva, en buen estado.", "1", 0),
    ("Embalaje", "Cajas de cartón", "2", 0),
]

# Tariffs of a new agency, as older clients stored them: nombre, valor, moneda.
TARIFAS = [
    ("Agenciamiento", "350000", "COP"),
    ("Transporte interno", "1250,5", " usd "),
    ("Bodegaje", "12.5", "GBP"),
]


def sembrar(bd):
    """Adds this module's tables and rows to the freshly seeded database."""
    bd.executescript("""
        CREATE TABLE textos (id INTEGER PRIMARY KEY, id_empresa INTEGER, nombre TEXT, campo TEXT, clase TEXT,
                             modulo INTEGER);
        CREATE TABLE tarifas (id INTEGER PRIMARY KEY, id_empresa INTEGER, nombre TEXT, valor TEXT, moneda TEXT);
        CREATE TABLE empresas_sembradas (id INTEGER PRIMARY KEY);
    """)
    bd.executemany("INSERT INTO empresas VALUES (?,?)", EMPRESAS)
    bd.executemany("INSERT INTO usuarios VALUES (?,?,?,?,?,?,?,?)",
                   [(i, e, u, semilla.hash_clave(c), n, a, t, x) for i, e, u, c, n, a, t, x in USUARIOS])
    bd.executemany("INSERT INTO permisos VALUES (?,?,?,?)", PERMISOS)
    bd.commit()


def _entero(valor):
    try:
        return int(float(str(valor).replace(",", ".")))
    except ValueError:
        return 0


def _empresa(bd, valor):
    """The agency of a parameter, with its template rows the first time."""
    empresa = _entero(valor)
    if bd.execute("SELECT 1 FROM empresas_sembradas WHERE id = ?", (empresa,)).fetchone() is None:
        bd.execute("INSERT INTO empresas_sembradas VALUES (?)", (empresa,))
        bd.executemany("INSERT INTO textos (id_empresa, nombre, campo, clase, modulo) VALUES (?,?,?,?,?)",
                       [(empresa, *t) for t in TEXTOS])
        bd.executemany("INSERT INTO tarifas (id_empresa, nombre, valor, moneda) VALUES (?,?,?,?)",
                       [(empresa, *t) for t in TARIFAS])
        bd.commit()
    return empresa


def _p(ctx, n):
    return (ctx.p + [""] * n)[:n]


def _ok(ident=None):
    return Tabla(["Res", "ID"], [["OK", ident]])


@accion("Textos_Listar")
def textos_listar(ctx):
    empresa = _empresa(ctx.bd, _p(ctx, 1)[0])
    filas = ctx.bd.execute("SELECT id, nombre, campo, clase, modulo FROM textos WHERE id_empresa = ? ORDER BY id",
                           (empresa,)).fetchall()
    return Tabla(["ID_Tipo", "Nombre", "Campo", "Clase", "Modulo"], [list(f) for f in filas])


def _borrar(ctx, tabla, condicion, empresa, ident):
    ctx.bd.execute(f"DELETE FROM {tabla} WHERE id = ? AND id_empresa = ?{condicion}",
                   (_entero(ident), _empresa(ctx.bd, empresa)))
    ctx.bd.commit()
    return _ok()


@accion("Textos_DEL")
def textos_del(ctx):
    ident, empresa = _p(ctx, 2)
    return _borrar(ctx, "textos", " AND clase <> '0'", empresa, ident)


@accion("Seguimientos_DEL")
def seguimientos_del(ctx):
    empresa, ident = _p(ctx, 2)
    return _borrar(ctx, "textos", " AND clase = '0'", empresa, ident)


@accion("Addon_ADDUPD")
def addon_addupd(ctx):
    empresa, ident, nombre, descripcion = _p(ctx, 4)
    empresa, ident = _empresa(ctx.bd, empresa), _entero(ident)
    if ident > 0 and ctx.bd.execute("UPDATE textos SET nombre = ?, campo = ? WHERE id = ? AND id_empresa = ?",
                                    (str(nombre), str(descripcion), ident, empresa)).rowcount:
        ctx.bd.commit()
        return _ok(ident)
    cursor = ctx.bd.execute("INSERT INTO textos (id_empresa, nombre, campo, clase, modulo) VALUES (?,?,?,'1',0)",
                            (empresa, str(nombre), str(descripcion)))
    ctx.bd.commit()
    return _ok(cursor.lastrowid)


@accion("Seguimiento_ADDUPD")
def seguimiento_addupd(ctx):
    empresa, texto, modulo, obligatorio = _p(ctx, 4)
    empresa = _empresa(ctx.bd, empresa)
    fila = ctx.bd.execute("SELECT id FROM textos WHERE id_empresa = ? AND clase = '0' AND nombre = ?",
                          (empresa, str(texto))).fetchone()
    if fila is not None:
        ctx.bd.execute("UPDATE textos SET campo = ?, modulo = ? WHERE id = ?",
                       (str(_entero(obligatorio)), _entero(modulo), fila[0]))
        ctx.bd.commit()
        return _ok(fila[0])
    cursor = ctx.bd.execute("INSERT INTO textos (id_empresa, nombre, campo, clase, modulo) VALUES (?,?,?,'0',?)",
                            (empresa, str(texto), str(_entero(obligatorio)), _entero(modulo)))
    ctx.bd.commit()
    return _ok(cursor.lastrowid)


@accion("Tarifa_Listar")
def tarifa_listar(ctx):
    empresa = _empresa(ctx.bd, _p(ctx, 1)[0])
    filas = ctx.bd.execute("SELECT id, nombre, valor, moneda FROM tarifas WHERE id_empresa = ? ORDER BY id",
                           (empresa,)).fetchall()
    return Tabla(["ID_Tarifa", "Nombre", "Valor", "Moneda"], [list(f) for f in filas])


@accion("Tarifas_DEL")
def tarifas_del(ctx):
    empresa, ident = _p(ctx, 2)
    return _borrar(ctx, "tarifas", "", empresa, ident)


@accion("Quenvaro_Agencias")
def quenvaro_agencias(ctx):
    filas = ctx.bd.execute("SELECT id, nombre FROM empresas ORDER BY id").fetchall()
    return Tabla(["ID_Cliente", "Corto"], [list(f) for f in filas])


@accion("Usuario_Listar_QNV")
def usuario_listar_qnv(ctx):
    empresa = _entero(_p(ctx, 1)[0])
    filas = ctx.bd.execute("SELECT nombre, id FROM usuarios WHERE id_empresa = ? ORDER BY id", (empresa,)).fetchall()
    return Tabla(["Nombre", "ID_Usuario"], [list(f) for f in filas])
