"""Small disks (control host), for a test that needs the program's disk full.

A disk is a memory file system (tmpfs) that the cloud, which runs as root, mounts in a folder of
its own state; programs under Wine reach it through drive Z:. The test makes its program folder
on it, then has it shrunk to what it holds plus a few bytes, so that the program finds the disk
full as a user's would be:

    POST   /disco {"dueno": P}                       mount one: {"disco": N, "ruta": "/.../discos/N"}
    POST   /disco/llenar {"disco": N, "libres": B}   leave B bytes free (whole memory pages):
                                                     {"libres": b}, what it then has free
    DELETE /disco?disco=N                            unmount and remove it

A disk lives as long as its owner's run (P, as for faults: duenos.py), or until it is removed, or
until the cloud ends; a disk left by a cloud that was killed goes at the next cloud's start.
"""
import asyncio
import itertools
import os
import re
import subprocess

from aiohttp import web

from . import duenos

# What a disk may hold before it is shrunk: a program folder of the build.
TAMANO_INICIAL = 512 << 20
PAGINA = os.sysconf("SC_PAGE_SIZE")
# How often the owners of the disks are looked at.
VIGILANCIA_S = 2


def _orden(*argumentos):
    """Runs a mount command; what it said when it failed."""
    r = subprocess.run(argumentos, capture_output=True, text=True)
    return "" if r.returncode == 0 else (r.stderr or r.stdout).strip() or f"código {r.returncode}"


def _libres(ruta):
    s = os.statvfs(ruta)
    return s.f_bavail * s.f_frsize


class Discos:
    def __init__(self, estado):
        self._carpeta = os.path.join(estado, "discos")
        self._numeros = itertools.count(1)
        self._discos = {}  # number -> owner
        os.makedirs(self._carpeta, exist_ok=True)
        for resto in os.listdir(self._carpeta):
            self._desmontar(os.path.join(self._carpeta, resto))

    def _ruta(self, numero):
        return os.path.join(self._carpeta, str(numero))

    @staticmethod
    def _desmontar(ruta):
        # Detached at once, also while a program still holds a file on it.
        if os.path.ismount(ruta):
            _orden("umount", "-l", ruta)
        try:
            os.rmdir(ruta)
        except OSError:
            pass

    def montar(self, dueno):
        numero = next(self._numeros)
        ruta = self._ruta(numero)
        os.makedirs(ruta)
        error = _orden("mount", "-t", "tmpfs", "-o", f"size={TAMANO_INICIAL},mode=0777,nosuid,nodev",
                       "quenvaro-disco", ruta)
        if error:
            os.rmdir(ruta)
            raise OSError(f"no se pudo montar un disco pequeño en {ruta}: {error}")
        self._discos[numero] = dueno
        return numero, ruta

    def llenar(self, numero, libres):
        ruta = self._ruta(numero)
        s = os.statvfs(ruta)
        usados = (s.f_blocks - s.f_bfree) * s.f_frsize
        paginas = -(-(usados + libres) // PAGINA)
        error = _orden("mount", "-o", f"remount,size={paginas * PAGINA}", ruta)
        if error:
            raise OSError(f"no se pudo achicar el disco {ruta}: {error}")
        return _libres(ruta)

    def quitar(self, numero):
        if self._discos.pop(numero, None) is not None:
            self._desmontar(self._ruta(numero))

    def quitar_todos(self):
        for numero in list(self._discos):
            self.quitar(numero)

    def existe(self, numero):
        return numero in self._discos

    async def vigilar(self):
        while True:
            await asyncio.sleep(VIGILANCIA_S)
            for numero, dueno in list(self._discos.items()):
                if dueno and not duenos.vive(dueno):
                    self.quitar(numero)


def agregar_control(app, estado):
    discos = Discos(estado)

    async def vida(_app):
        tarea = asyncio.create_task(discos.vigilar())
        yield
        tarea.cancel()
        discos.quitar_todos()

    app.cleanup_ctx.append(vida)

    async def montar(request):
        dueno = str((await request.json()).get("dueno", ""))
        if dueno and (not re.fullmatch(r"\d+-\d+", dueno) or not duenos.vive(dueno)):
            return web.json_response({"error": f"no run's owner {dueno} runs"}, status=400)
        try:
            numero, ruta = discos.montar(dueno)
        except OSError as e:
            return web.json_response({"error": str(e)}, status=500)
        return web.json_response({"disco": numero, "ruta": ruta})

    async def llenar(request):
        pedido = await request.json()
        numero = int(pedido.get("disco", 0))
        if not discos.existe(numero):
            return web.json_response({"error": f"no hay disco {numero}"}, status=404)
        try:
            return web.json_response({"libres": discos.llenar(numero, int(pedido.get("libres", 0)))})
        except OSError as e:
            return web.json_response({"error": str(e)}, status=500)

    async def quitar(request):
        discos.quitar(int(request.query.get("disco", "0")))
        return web.json_response({})

    app.router.add_post("/disco", montar)
    app.router.add_post("/disco/llenar", llenar)
    app.router.add_delete("/disco", quitar)
