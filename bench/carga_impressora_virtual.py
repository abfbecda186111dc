#!/usr/bin/env python3
"""The virtual printer (etq --impressora-virtual) under floods of peers.

    bench/carga_impressora_virtual.py build/test/ferramentas/etq/etq

Each flood is run against a fresh printer (open-file limit 256, as the
review's machine); meanwhile a small ZPL job is sent and the time until its
bytes are kept on disk (job.prn) is measured. Then the printer's peak memory,
the disk its jobs take and how long SIGTERM takes to end it. Prints one line
per flood.
"""
import os
import resource
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

ETIQUETA = b"^XA^FO20,20^A0N,30,30^FDARROZ^FS^XZ"


def iniciar(etq, pasta):
    def limite():
        resource.setrlimit(resource.RLIMIT_NOFILE, (256, 256))

    p = subprocess.Popen([etq, "--impressora-virtual", "0", pasta], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, preexec_fn=limite)
    linha = p.stdout.readline().decode()
    porta = int(linha.split(",")[0].rsplit(":", 1)[1])
    threading.Thread(target=lambda: [None for _ in p.stdout], daemon=True).start()
    return p, porta


def pico_memoria_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for linha in f:
            if linha.startswith("VmHWM:"):
                return int(linha.split()[1]) / 1024
    return 0


def cpu_s(pid):
    with open(f"/proc/{pid}/stat") as f:
        campos = f.read().rsplit(")", 1)[1].split()
    return (int(campos[11]) + int(campos[12])) / os.sysconf("SC_CLK_TCK")


def disco_mb(pasta):
    total = 0
    for raiz, _, arquivos in os.walk(pasta):
        for a in arquivos:
            total += os.path.getsize(os.path.join(raiz, a))
    return total / 2**20


def trabalhos(pasta):
    return {n for n in os.listdir(pasta) if n.startswith("job-")}


def enviar(porta, dados):
    with socket.create_connection(("127.0.0.1", porta)) as s:
        s.sendall(dados)


# Sends the small job and waits until a new job folder holds exactly its bytes.
def tempo_do_pequeno(pasta, porta, limite=60):
    antes = trabalhos(pasta)
    inicio = time.monotonic()
    enviar(porta, ETIQUETA)
    while time.monotonic() - inicio < limite:
        for novo in trabalhos(pasta) - antes:
            arquivo = os.path.join(pasta, novo, "job.prn")
            if os.path.exists(arquivo) and open(arquivo, "rb").read() == ETIQUETA:
                return time.monotonic() - inicio
        time.sleep(0.01)
    return float("inf")


def consultas_sem_ler(porta, guardar):
    s = socket.create_connection(("127.0.0.1", porta))
    s.sendall(b"~HS\r\n" * 100000)
    guardar.append(s)


def ociosas(porta, guardar):
    for _ in range(300):
        try:
            guardar.append(socket.create_connection(("127.0.0.1", porta), timeout=1))
        except OSError:
            pass


def grandes(porta, guardar):
    bloco = b"^XA^FO0,0^GB4,4,4^FS^XZ" * (1 << 15)

    def um():
        try:
            with socket.create_connection(("127.0.0.1", porta)) as s:
                for _ in range(66 * 2**20 // len(bloco)):
                    s.sendall(bloco)
        except OSError:
            pass

    for _ in range(14):
        t = threading.Thread(target=um, daemon=True)
        t.start()
        guardar.append(t)


def lento(porta, guardar):
    enviar(porta, b"^XA^PW1725^LL7992^FO0,0^A0N,32000,32000^FDW^FS^XZ" * 300)


def main():
    etq = sys.argv[1]
    for nome, carga in [("~HS sem ler as respostas", consultas_sem_ler), ("300 conexões ociosas", ociosas),
                        ("14 trabalhos de 66 MiB", grandes), ("300 etiquetas na maior fonte", lento)]:
        with tempfile.TemporaryDirectory() as pasta:
            p, porta = iniciar(etq, pasta)
            guardar = []
            carga(porta, guardar)
            time.sleep(0.5)
            cpu0 = cpu_s(p.pid)
            atendido = tempo_do_pequeno(pasta, porta)
            time.sleep(1)
            cpu = (cpu_s(p.pid) - cpu0) / (atendido + 1)
            for t in guardar:
                if isinstance(t, threading.Thread):
                    t.join(120)
            memoria = pico_memoria_mb(p.pid)
            disco = disco_mb(pasta)
            inicio = time.monotonic()
            p.send_signal(signal.SIGTERM)
            p.wait(30)
            parar = time.monotonic() - inicio
            for s in guardar:
                if isinstance(s, socket.socket):
                    s.close()
            print(f"{nome}: trabalho pequeno guardado em {atendido:.2f} s, CPU {cpu * 100:.0f} %, "
                  f"pico de memória {memoria:.0f} MB, disco {disco:.0f} MB, SIGTERM em {parar:.2f} s")


if __name__ == "__main__":
    main()
