"""Handler for the SMTP server of the mail tests.

Run as: python3 smtp_capture.py FOLDER
It listens on a loopback port of the system's choosing and prints that port
on a line of its own once it accepts connections. Each message accepted is saved in FOLDER as mailN.eml (the data exactly as
received, after the server removed the dot-stuffing) and mailN.json (HELO
name, envelope sender and recipients). Recipients whose address begins with
"reject" are refused with 550.
"""
import json
import os


class Capture:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    @classmethod
    def from_cli(cls, parser, *args):
        if len(args) != 1:
            parser.error("Capture needs the folder to save messages in")
        return cls(args[0])

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("reject"):
            return "550 5.1.1 Recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "mail%d" % self.count)
        with open(base + ".eml.part", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".json.part", "w") as f:
            json.dump({"helo": session.host_name,
                       "mail_from": envelope.mail_from,
                       "rcpt_tos": envelope.rcpt_tos}, f)
        os.rename(base + ".eml.part", base + ".eml")
        os.rename(base + ".json.part", base + ".json")
        return "250 Message accepted for delivery"


async def _serve(folder):
    import asyncio
    from aiosmtpd.smtp import SMTP

    loop = asyncio.get_running_loop()
    # One handler for every connection: it numbers the messages.
    handler = Capture(folder)
    # The port is taken here and kept: a port looked up as free and bound later
    # may meanwhile be taken by another test's server, which would then get
    # this suite's mail.
    server = await loop.create_server(
        lambda: SMTP(handler, data_size_limit=None), host="127.0.0.1", port=0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


if __name__ == "__main__":
    import asyncio
    import sys

    if len(sys.argv) != 2:
        sys.exit("usage: smtp_capture.py FOLDER")
    try:
        asyncio.run(_serve(sys.argv[1]))
    except KeyboardInterrupt:
        pass
