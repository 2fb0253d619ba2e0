#!/usr/bin/python3
"""FTP server of the tests that misbehaves on demand, on 127.0.0.1.

Prints "PORTA <n>" once it listens and runs until its standard input closes. It serves the files
below --raiz to any user and password, over TLS (AUTH TLS, PROT P, passive data connections)
with --certificado and --chave. Every command it receives becomes a line of --registro: "TLS "
or "CLARO " (how it came), then the command as received.

What it does wrong:
  --auth recusa      answers 500 to AUTH
  --auth quebra      answers 234 to AUTH TLS, then answers the client's hello with bytes that
                     are no TLS and hangs up
  --size recusa      answers 502 to SIZE
  --size metade      answers SIZE with half the file's size
  --abertura sem     leaves the size out of its 150 reply
  --dados metade     sends half the file, ends the data connection cleanly and answers 226
  --dados gotejando  sends one byte every 200 ms until the client gives up
"""
import argparse
import os
import socket
import ssl
import sys
import threading
import time


class Sessao:
    def __init__(self, conexao, opcoes, contexto):
        self.conexao = conexao
        self.opcoes = opcoes
        self.contexto = contexto
        self.tls = False
        self.pasta = "/"
        self.escuta = None
        self.pendente = b""

    def registra(self, linha):
        with open(self.opcoes.registro, "a", encoding="utf-8", errors="replace") as arquivo:
            arquivo.write(("TLS " if self.tls else "CLARO ") + linha + "\n")

    def responde(self, texto):
        self.conexao.sendall(texto.encode() + b"\r\n")

    def linha(self):
        while b"\r\n" not in self.pendente:
            dados = self.conexao.recv(4096)
            if not dados:
                return None
            self.pendente += dados
        linha, self.pendente = self.pendente.split(b"\r\n", 1)
        return linha.decode("utf-8", "replace")

    def caminho(self, nome):
        caminho = nome if nome.startswith("/") else os.path.join(self.pasta, nome)
        return os.path.join(self.opcoes.raiz, os.path.normpath(caminho).lstrip("/"))

    def executa(self):
        self.responde("220 servidor de teste")
        while True:
            linha = self.linha()
            if linha is None:
                return
            self.registra(linha)
            comando, _, argumento = linha.partition(" ")
            metodo = getattr(self, "cmd_" + comando.upper(), None)
            if metodo is None:
                self.responde("500 comando desconhecido")
            elif metodo(argumento) is False:
                return

    def cmd_AUTH(self, _):
        if self.opcoes.auth == "recusa":
            self.responde("500 sem TLS")
            return None
        self.responde("234 AUTH TLS aceito")
        if self.opcoes.auth == "quebra":
            # The client's hello is read first, so the answer falls in its handshake.
            self.conexao.recv(4096)
            self.conexao.sendall(b"isto nao e TLS\r\n")
            return False
        self.conexao = self.contexto.wrap_socket(self.conexao, server_side=True)
        self.tls = True
        return None

    def cmd_USER(self, _):
        self.responde("331 senha")

    def cmd_PASS(self, _):
        self.responde("230 entrou")

    def cmd_PBSZ(self, _):
        self.responde("200 PBSZ=0")

    def cmd_PROT(self, _):
        self.responde("200 PROT")

    def cmd_PWD(self, _):
        self.responde('257 "%s"' % self.pasta)

    def cmd_TYPE(self, _):
        self.responde("200 tipo")

    def cmd_NOOP(self, _):
        self.responde("200 ok")

    def cmd_CWD(self, argumento):
        if os.path.isdir(self.caminho(argumento)):
            self.pasta = os.path.normpath(os.path.join(self.pasta, argumento))
            self.responde("250 pasta")
        else:
            self.responde("550 pasta inexistente")

    def cmd_EPSV(self, _):
        self.escuta = socket.socket()
        self.escuta.bind(("127.0.0.1", 0))
        self.escuta.listen(1)
        self.responde("229 passivo (|||%d|)" % self.escuta.getsockname()[1])

    def cmd_SIZE(self, argumento):
        arquivo = self.caminho(argumento)
        if self.opcoes.size == "recusa":
            self.responde("502 sem SIZE")
        elif not os.path.isfile(arquivo):
            self.responde("550 arquivo inexistente")
        elif self.opcoes.size == "metade":
            self.responde("213 %d" % (os.path.getsize(arquivo) // 2))
        else:
            self.responde("213 %d" % os.path.getsize(arquivo))

    def cmd_RETR(self, argumento):
        arquivo = self.caminho(argumento)
        if not os.path.isfile(arquivo) or self.escuta is None:
            self.responde("550 arquivo inexistente")
            return
        with open(arquivo, "rb") as entrada:
            conteudo = entrada.read()
        tamanho = "" if self.opcoes.abertura == "sem" else " (%d bytes)" % len(conteudo)
        self.responde("150 abrindo a conexao de dados" + tamanho)
        dados, _ = self.escuta.accept()
        self.escuta.close()
        self.escuta = None
        dados = self.contexto.wrap_socket(dados, server_side=True)
        try:
            if self.opcoes.dados == "gotejando":
                for byte in conteudo:
                    dados.sendall(bytes([byte]))
                    time.sleep(0.2)
            elif self.opcoes.dados == "metade":
                dados.sendall(conteudo[: len(conteudo) // 2])
            else:
                dados.sendall(conteudo)
            # close_notify, as a server that thinks the file is complete sends it.
            dados.settimeout(5)
            dados.unwrap()
        except OSError:
            pass
        finally:
            dados.close()
        self.responde("226 transferencia concluida")

    def cmd_QUIT(self, _):
        self.responde("221 tchau")
        return False


def atende(conexao, opcoes, contexto):
    try:
        Sessao(conexao, opcoes, contexto).executa()
    except (OSError, ssl.SSLError):
        pass
    finally:
        conexao.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--raiz", required=True)
    parser.add_argument("--registro", required=True)
    parser.add_argument("--certificado", required=True)
    parser.add_argument("--chave", required=True)
    parser.add_argument("--auth", default="aceita")
    parser.add_argument("--size", default="certo")
    parser.add_argument("--abertura", default="com")
    parser.add_argument("--dados", default="inteiros")
    opcoes = parser.parse_args()

    contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    contexto.load_cert_chain(opcoes.certificado, opcoes.chave)
    servidor = socket.socket()
    servidor.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    servidor.bind(("127.0.0.1", 0))
    servidor.listen(8)

    def aceita():
        while True:
            conexao, _ = servidor.accept()
            threading.Thread(target=atende, args=(conexao, opcoes, contexto), daemon=True).start()

    threading.Thread(target=aceita, daemon=True).start()
    print("PORTA %d" % servidor.getsockname()[1], flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
