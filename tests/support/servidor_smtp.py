#!/usr/bin/python3
"""SMTP server of the tests, on 127.0.0.1.

Prints "PORTA <n>" once it listens and runs until its standard input closes. Each message it
receives becomes NNNN.eml (the bytes as received) and NNNN.json (envelope, login, TLS version
and the message as Python's email package reads it) in the folder; every AUTH command it
receives, one refused before any credential included, adds a line to autenticacoes.jsonl. The
password it accepts comes in SMTP_TESTE_SENHA.

Security modes: "starttls" (STARTTLS required before anything else, login only over TLS),
"implicito" (TLS from the first byte) and "semtls" (no TLS at all, login offered in the clear).
"""
import argparse
import base64
import json
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, syntax
from email import policy
from email.parser import BytesParser


def porta_livre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def grava(caminho, conteudo):
    """Writes atomically: the test reads a file only once it is whole."""
    temporario = caminho + ".tmp"
    with open(temporario, "wb") as arquivo:
        arquivo.write(conteudo)
    os.replace(temporario, caminho)


def versao_tls(server):
    objeto = server.transport.get_extra_info("ssl_object") if server.transport else None
    return objeto.version() if objeto else None


def le_mensagem(bruta):
    mensagem = BytesParser(policy=policy.default).parsebytes(bruta)
    partes = []
    for parte in mensagem.walk():
        if parte.is_multipart():
            continue
        arquivo = parte.get_filename()
        texto = None
        if parte.get_content_maintype() == "text" and not arquivo:
            texto = parte.get_content()
        partes.append({
            "tipo": parte.get_content_type(),
            "charset": parte.get_content_charset(),
            "arquivo": arquivo,
            "texto": texto,
            "dados": base64.b64encode(parte.get_payload(decode=True) or b"").decode(),
        })
    return {
        "cabecalhos": [[nome, str(valor)] for nome, valor in mensagem.items()],
        "assunto": str(mensagem.get("Subject", "")),
        "partes": partes,
    }


class Caixa:
    def __init__(self, pasta):
        self.pasta = pasta
        self.quantidade = 0

    async def handle_DATA(self, server, session, envelope):
        self.quantidade += 1
        base = os.path.join(self.pasta, "%04d" % self.quantidade)
        grava(base + ".eml", envelope.original_content)
        dados = {
            "remetente": envelope.mail_from,
            "destinatarios": envelope.rcpt_tos,
            "login": session.login_data.decode() if session.login_data else None,
            "mecanismo": getattr(session, "mecanismo", None),
            "tls": versao_tls(server),
        }
        dados.update(le_mensagem(envelope.original_content))
        grava(base + ".json", json.dumps(dados).encode())
        return "250 OK"


class Servidor(SMTP):
    """Records each AUTH command as it arrives, before aiosmtpd decides anything about it."""

    def __init__(self, registro, *argumentos, **opcoes):
        super().__init__(*argumentos, **opcoes)
        self.registro = registro

    @syntax("AUTH <mechanism>")
    async def smtp_AUTH(self, arg):
        with open(self.registro, "a") as registro:
            registro.write(json.dumps({"mecanismo": arg.split()[0] if arg.split() else "",
                                       "tls": versao_tls(self)}) + "\n")
        await super().smtp_AUTH(arg)


class Controlador(Controller):
    def __init__(self, registro, *argumentos, **opcoes):
        self.registro = registro
        super().__init__(*argumentos, **opcoes)

    def factory(self):
        return Servidor(self.registro, self.handler, **self.SMTP_kwargs)


class Autenticador:
    def __init__(self, usuario, senha):
        self.usuario = usuario
        self.senha = senha

    def __call__(self, server, session, envelope, mecanismo, dados):
        login = dados.login.decode()
        senha = dados.password.decode()
        if login == self.usuario and senha == self.senha:
            session.mecanismo = mecanismo
            return AuthResult(success=True, auth_data=dados)
        # Careless servers repeat what they got; the client must still keep the secret out of
        # its error text.
        return AuthResult(success=False, handled=False,
                          message="535 5.7.8 Credenciais recusadas: %s %s" % (login, senha))


def contexto_tls(certificado, chave):
    contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexto.load_cert_chain(certificado, chave)
    return contexto


def main():
    argumentos = argparse.ArgumentParser()
    argumentos.add_argument("--pasta", required=True)
    argumentos.add_argument("--usuario", required=True)
    argumentos.add_argument("--certificado", required=True)
    argumentos.add_argument("--chave", required=True)
    argumentos.add_argument("--modo", choices=["starttls", "implicito", "semtls"],
                            default="starttls")
    a = argumentos.parse_args()

    tls = contexto_tls(a.certificado, a.chave)
    seguranca = {
        "starttls": dict(tls_context=tls, require_starttls=True, auth_require_tls=True),
        "implicito": dict(ssl_context=tls, auth_require_tls=False),
        "semtls": dict(auth_require_tls=False),
    }[a.modo]
    controlador = Controlador(
        os.path.join(a.pasta, "autenticacoes.jsonl"), Caixa(a.pasta), hostname="127.0.0.1",
        port=porta_livre(), authenticator=Autenticador(a.usuario, os.environ["SMTP_TESTE_SENHA"]),
        **seguranca)
    controlador.start()
    print("PORTA %d" % controlador.port, flush=True)
    sys.stdin.read()
    controlador.stop()


if __name__ == "__main__":
    main()
