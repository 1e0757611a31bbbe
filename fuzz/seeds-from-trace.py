"""Turns strace records of HTTP exchanges into seed inputs, one file per input, named by a
hash of its bytes so that running it again adds nothing twice."""
import glob
import hashlib
import os
import re
import sys

work, out = sys.argv[1], sys.argv[2]
CALL = re.compile(r'^\d+ +(connect|sendto|write|writev|recvfrom|read|close)\((\d+)(?:, (.*))?\) += (-?\d+)')
STRING = re.compile(r'"((?:\\x[0-9a-f]{2})*)"')


def unhex(text):
    return bytes.fromhex(text.replace('\\x', ''))


def exchanges(path):
    """(request bytes, reply bytes) per socket, from connect to close."""
    open_sockets, done = {}, []
    for line in open(path, encoding='latin-1'):
        m = CALL.match(line)
        if not m:
            continue
        call, fd, args, result = m.group(1), int(m.group(2)), m.group(3), int(m.group(4))
        if call == 'connect':
            open_sockets[fd] = [b'', b'']
        elif fd in open_sockets and call == 'close':
            done.append(tuple(open_sockets.pop(fd)))
        elif fd in open_sockets and result > 0:
            data = b''.join(unhex(s) for s in STRING.findall(args))[:result]
            open_sockets[fd][0 if call in ('sendto', 'write', 'writev') else 1] += data
    return done + [tuple(v) for v in open_sockets.values()]


def save(target, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def body(message):
    """The first message's body, by its Content-Length (keep-alive puts more behind it)."""
    if b'\r\n\r\n' not in message:
        return b''
    head, rest = message.split(b'\r\n\r\n', 1)
    m = re.search(rb'(?i)\r\ncontent-length: *(\d+)', head)
    return rest[:int(m.group(1))] if m else rest


for path in sorted(glob.glob(os.path.join(work, 'trace.*'))):
    for request, reply in exchanges(path):
        if not request.strip():
            continue
        save('http_request_fuzz', b'\x00' + request)
        save('http_request_fuzz', b'\x01' + request)  # the small limits
        save('service_request_fuzz', b'\x00' + request)
        content = body(reply)
        if request.startswith(b'POST'):
            posted = body(request)
            save('service_request_fuzz', b'\x01' + posted)
            if posted.startswith(b'DATA='):
                save('envelope_fuzz', b'\x00\x10' + posted[5:])
            if content:
                save('json_reply_fuzz', content)
                save('client_reply_fuzz', content)
                m = re.search(rb'"data":"([0-9A-F]+)"', content)
                if m:
                    save('envelope_fuzz', b'\x01\x00' + m.group(1))
        elif b'/newphase' in request.split(b'\r\n', 1)[0] and content:
            save('draw_formats_fuzz', content)

csv = os.path.join(work, 'export.csv')
if os.path.exists(csv):
    text = open(csv, 'rb').read()
    save('draw_csv_fuzz', text)
    lines = text.split(b'\n')
    save('draw_csv_fuzz', b'\n'.join(lines[:4]) + b'\n')
    save('draw_csv_fuzz', b'\r\n'.join(lines[:3]))
