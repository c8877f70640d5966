"""Publishes a build's programs on the running cloud as the maker's cloud does: the launcher
"Quenvaro.exe" as app 1 at the installer's version, with "virtual.dll" as a component of its
catalogue at the version the installer records for it, each packed alone into a 7z archive under
"/descargas/programas/".

    python3 -m nube.programas DATOS QUENVARO_EXE VIRTUAL_DLL VERSION VERSION_VIRTUAL

nube-ctl runs it when the cloud starts for a build, so an installation made by that build's
installer finds itself current at its first sign-in.
"""
import hashlib
import os
import subprocess
import sys
import tempfile

from .publicar import publicar

ID_VIRTUAL = 5990
GRUPO = "programas"
MENSAJE = "Quenvaro está al día"


def _sha256_de(ruta):
    h = hashlib.sha256()
    with open(ruta, "rb") as f:
        for bloque in iter(lambda: f.read(1 << 20), b""):
            h.update(bloque)
    return h.hexdigest()


def _empacar(fuente, carpeta, version):
    """Packs fuente alone into carpeta/<name>.7z; returns the archive and its manifest."""
    nombre = os.path.basename(fuente)
    archivo = os.path.join(carpeta, nombre + ".7z")
    subprocess.run(["7z", "a", "-t7z", "-bd", "-y", archivo, nombre], check=True, cwd=os.path.dirname(fuente),
                   stdout=subprocess.DEVNULL)
    return archivo, {"nombre": nombre + ".7z", "url": "/descargas/" + GRUPO, "version": int(version),
                     "sha256": _sha256_de(fuente), "tamBytes": os.path.getsize(fuente),
                     "shaZip": _sha256_de(archivo), "tamZip": os.path.getsize(archivo)}


def publicar_programas(datos, quenvaro, virtual, version, version_virtual):
    with tempfile.TemporaryDirectory() as tmp:
        archivo_p, manifiesto_p = _empacar(os.path.abspath(quenvaro), tmp, version)
        archivo_v, manifiesto_v = _empacar(os.path.abspath(virtual), tmp, version_virtual)
        catalogo = {"m": MENSAJE, "c": [{"i": 1, "v": int(version)}, {"i": ID_VIRTUAL, "v": int(version_virtual)}],
                    "e": 1}
        publicar(datos, catalogos={1: catalogo}, manifiestos={1: manifiesto_p, ID_VIRTUAL: manifiesto_v},
                 archivos=[archivo_p, archivo_v], grupo=GRUPO)


if __name__ == "__main__":
    publicar_programas(*sys.argv[1:6])
