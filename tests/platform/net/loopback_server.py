"""Loopback servers for the network tests.

  loopback_server.py http ROOT   serves ROOT over HTTP
  loopback_server.py ftp ROOT    serves ROOT over FTP (anonymous, or user "user" with "secret")
  loopback_server.py smtp ROOT   takes mail over SMTP with login "reporter" / "pw"; each message
                                 is written to ROOT/mailN.eml after two lines naming its envelope
  loopback_server.py smtp502 ROOT the same without login: AUTH is answered with 502
  loopback_server.py smtptls ROOT the same as smtp, but offering STARTTLS with the certificate and
                                 key of ROOT/.server.pem, taking neither the login nor a
                                 message before the switch to TLS and no message without
                                 the login

Binds 127.0.0.1 on a free port, prints the port on one line, and exits when its standard input
closes, so that a test that dies never leaves a server behind.

HTTP paths beside plain files:
  /auth/NAME        ROOT/NAME, only with Basic authentication user:secret, else 401
  /redirect/NAME    302 to /NAME
  /cut/NAME         announces the length of ROOT/NAME, sends half of it and drops the connection
  /headers          the request's header lines as the body
  /slow/NAME        the headers of ROOT/NAME at once, its bytes five seconds later
  /nolength/NAME    ROOT/NAME without a length, ended by closing the connection
  /nolengthcut/NAME half of ROOT/NAME without a length, ended by closing the connection
  /chunked/NAME     ROOT/NAME in chunks; /chunkedcut/NAME half of it, without the last chunk
  /trickle/NAME     announces the length of ROOT/NAME and sends two bytes every half second
  /endless          a body without a length that never ends
  /silent           answers nothing for ten seconds
  POST or PUT /echo the method, the content type and the body it received (also under /auth/)
  POST /upload/NAME stores the body as ROOT/NAME (under /auth/ only with Basic user:secret)
  POST /status/N    answers status N with its reason
  POST /cutupload   reads a little of the body and drops the connection
  GET /refresh/NAME 200 with a header "Refresh: 0; url=/NAME"
  GET /folder/moved 302 to the bare page name "small.txt"
  GET /away         302 to another server;  GET /loop  302 to itself
  GET /empty        200 with no body
  GET /busy/NAME    503 Service Unavailable; GET /busyafter/N/NAME the same with "Retry-After: N";
                    each adds its path as a line to ROOT/busy.log
  loopback_server.py https ROOT  the same over TLS with the certificate and key of ROOT/.server.pem
FTP: user "writer" with "secret" may also store files.
"""
import base64
import http.server
import os
import sys
import threading
import time


def exit_when_stdin_closes():
    def watch():
        sys.stdin.read()
        os._exit(0)
    threading.Thread(target=watch, daemon=True).start()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."

    def log_message(self, *args):
        pass

    def send_body(self, status, body, extra=()):
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def read_file(self, name):
        path = os.path.join(self.root, name)
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def authorized(self):
        expected = "Basic " + base64.b64encode(b"user:secret").decode()
        if self.headers.get("Authorization") == expected:
            return True
        self.send_body(401, b"denied", [("WWW-Authenticate", 'Basic realm="updates"')])
        return False

    def do_POST(self):
        if self.path == "/cutupload":
            self.rfile.read(min(100, int(self.headers.get("Content-Length", "0"))))
            self.close_connection = True
            self.connection.shutdown(2)
            return
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path.startswith("/auth/") and not self.authorized():
            return
        path = self.path[5:] if self.path.startswith("/auth/") else self.path
        if path.startswith("/upload/"):
            with open(os.path.join(self.root, path[len("/upload/"):]), "wb") as f:
                f.write(body)
            return self.send_body(200, b"stored")
        if path.startswith("/status/"):
            return self.send_body(int(path[len("/status/"):]), b"status")
        if not self.path.endswith("/echo"):
            return self.send_body(404, b"missing")
        reply = "%s\n%s\n" % (self.command, self.headers.get("Content-Type", ""))
        self.send_body(200, reply.encode() + body)

    do_PUT = do_POST

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path == "/headers":
            return self.send_body(200, str(self.headers).encode())
        if path.startswith("/refresh/"):
            return self.send_body(200, b"moved", [("Refresh", "0; url=/" + path[len("/refresh/"):])])
        if path == "/folder/moved":
            return self.send_body(302, b"", [("Location", "small.txt")])
        if path == "/away":
            return self.send_body(302, b"", [("Location", "http://192.0.2.1/elsewhere")])
        if path == "/loop":
            return self.send_body(302, b"", [("Location", "/loop")])
        if path == "/empty":
            return self.send_body(200, b"")
        if path.startswith("/busy/") or path.startswith("/busyafter/"):
            with open(os.path.join(self.root, "busy.log"), "a") as log:
                log.write(path + "\n")
            parts = path.split("/")
            return self.send_body(503, b"busy", [("Retry-After", parts[2])] if parts[1] == "busyafter" else [])
        if path.startswith("/redirect/"):
            return self.send_body(302, b"moved", [("Location", "/" + path[len("/redirect/"):])])
        if path.startswith("/auth/"):
            if not self.authorized():
                return
            path = path[len("/auth"):]
        if path.startswith("/slow/"):
            data = self.read_file(path[len("/slow/"):]) or b""
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.flush()
            time.sleep(5)
            self.wfile.write(data)
            return
        if path == "/silent":
            time.sleep(10)
            return self.send_body(200, b"late")
        if path == "/endless":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            block = b"x" * 65536
            while True:
                self.wfile.write(block)
        for prefix in ("/nolength/", "/nolengthcut/", "/chunked/", "/chunkedcut/", "/trickle/"):
            if path.startswith(prefix):
                data = self.read_file(path[len(prefix):])
                if data is None:
                    return self.send_body(404, b"missing")
                return self.send_unusual(prefix.strip("/"), data)
        if path.startswith("/cut/"):
            data = self.read_file(path[len("/cut/"):])
            if data is None:
                return self.send_body(404, b"missing")
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        data = self.read_file(path.lstrip("/"))
        if data is None:
            return self.send_body(404, b"missing")
        self.send_body(200, data)


    def send_unusual(self, kind, data):
        self.send_response(200)
        self.close_connection = True
        if kind == "trickle":
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            for at in range(0, len(data), 2):
                self.wfile.write(data[at:at + 2])
                self.wfile.flush()
                time.sleep(0.5)
            return
        if kind.startswith("chunked"):
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            if kind == "chunkedcut":
                data = data[: len(data) // 2]
            for at in range(0, len(data), 4096):
                piece = data[at:at + 4096]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            if kind == "chunked":
                self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
            return
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data if kind == "nolength" else data[: len(data) // 2])
        self.wfile.flush()


class QuietServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that hang up early are part of the tests


def serve_http(root):
    Handler.root = root
    server = QuietServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


def serve_https(root):
    import ssl
    Handler.root = root
    server = QuietServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(root, ".server.pem"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


def serve_ftp(root):
    import logging
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    logging.disable(logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user("user", "secret", root, perm="elr")
    authorizer.add_user("writer", "secret", root, perm="elradfmw")
    authorizer.add_anonymous(root, perm="elr")
    FTPHandler.authorizer = authorizer
    FTPHandler.banner = "test server ready"
    FTPHandler.auth_failed_timeout = 0
    server = FTPServer(("127.0.0.1", 0), FTPHandler)
    print(server.address[1], flush=True)
    server.serve_forever()


def serve_smtp(root, login=True, tls=False):
    import asyncio
    import logging
    import ssl
    logging.disable(logging.CRITICAL)  # a client refusing the certificate is part of the tests
    from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

    class Keeper:
        count = 0

        async def handle_DATA(self, server, session, envelope):
            Keeper.count += 1
            head = "X-Envelope-From: %s\r\nX-Envelope-To: %s\r\n" % (envelope.mail_from, ",".join(envelope.rcpt_tos))
            with open(os.path.join(root, "mail%d.eml" % Keeper.count), "wb") as f:
                f.write(head.encode() + envelope.original_content)
            return "250 OK"

    def check(server, session, envelope, mechanism, data):
        ok = isinstance(data, LoginPassword) and data.login == b"reporter" and data.password == b"pw"
        return AuthResult(success=ok, handled=False)  # not handled: the server answers a refusal with 535

    class NoLogin(SMTP):
        async def smtp_AUTH(self, arg):
            await self.push("502 5.5.1 AUTH not offered")

    async def run():
        if tls:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(os.path.join(root, ".server.pem"))
            factory = lambda: SMTP(Keeper(), authenticator=check, tls_context=context, require_starttls=True,
                                   auth_require_tls=True, auth_required=True, hostname="loopback")
        elif login:
            factory = lambda: SMTP(Keeper(), authenticator=check, auth_require_tls=False, hostname="loopback")
        else:
            factory = lambda: NoLogin(Keeper(), hostname="loopback")
        server = await asyncio.get_running_loop().create_server(factory, "127.0.0.1", 0)
        print(server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Event().wait()

    asyncio.run(run())


if __name__ == "__main__":
    exit_when_stdin_closes()
    {"http": serve_http, "https": serve_https, "ftp": serve_ftp, "smtp": serve_smtp,
     "smtp502": lambda root: serve_smtp(root, False),
     "smtptls": lambda root: serve_smtp(root, True, True)}[sys.argv[1]](sys.argv[2])
