#!/usr/bin/env python3
"""Writes the archives of the ZIP reader's tests into OUT.

OUT/src holds the files packed into every good archive:
  a.txt, sub/b.bin (compressible), sub/deeper/c.dat (empty), sub/r.bin (not compressible).
small_zip64.zip holds two small members with ZIP64 records, for the
byte-corruption tests. The good archives are made by Debian's zip and by
Python's zipfile; the bad ones are Python-made, some patched byte by byte
after writing. bomb_* would unpack to far more than they hold, conflict_*
give one name twice or as both a file and a folder; their members are
first.txt, a, a/b and dup.txt, so a target holding files of those names
shows whether a refusal left it alone.
Usage: make_zip_cases.py OUT
"""
import io
import os
import random
import struct
import subprocess
import sys
import zipfile

out = sys.argv[1]
src = os.path.join(out, "src")
os.makedirs(os.path.join(src, "sub", "deeper"), exist_ok=True)
rng = random.Random(28)
files = {
    "a.txt": b"version 2612\r\nhello archive\r\n",
    "sub/b.bin": b"".join(b"line %06d of the compressible member\n" % i for i in range(8000)),
    "sub/deeper/c.dat": b"",
    "sub/r.bin": bytes(rng.getrandbits(8) for _ in range(70000)),
}
for name, data in files.items():
    with open(os.path.join(src, name), "wb") as f:
        f.write(data)
names = list(files)


def zip_tool(archive, *switches):
    subprocess.check_call(["zip", "-q", "-X", *switches, os.path.join(out, archive), *names], cwd=src)


def py_zip(archive, method, **kw):
    with zipfile.ZipFile(os.path.join(out, archive), "w", method) as z:
        for name in names:
            info = zipfile.ZipInfo(name)
            info.compress_type = method
            if kw:
                with z.open(info, "w", **kw) as w:
                    w.write(files[name])
            else:
                z.writestr(info, files[name])


class Unseekable(io.RawIOBase):
    """A stream that cannot seek, so zipfile writes data descriptors."""

    def __init__(self, f):
        self.f = f

    def writable(self):
        return True

    def write(self, b):
        return self.f.write(b)


def py_descriptor(archive):
    with open(os.path.join(out, archive), "wb") as f:
        with zipfile.ZipFile(Unseekable(f), "w", zipfile.ZIP_DEFLATED) as z:
            for name in names:
                z.writestr(name, files[name])


def with_stub(archive, source):
    with open(os.path.join(out, archive), "wb") as f:
        f.write(b"MZ" + b"\x90" * 4094)  # a self-extractor's program in front
        with open(os.path.join(out, source), "rb") as s:
            f.write(s.read())


def py_members(archive, members):
    """members: list of (ZipInfo or name, data)."""
    with zipfile.ZipFile(os.path.join(out, archive), "w", zipfile.ZIP_STORED) as z:
        for info, data in members:
            z.writestr(info, data)


def symlink_info(name):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = (0o120777 << 16)
    return info


def patch(archive, fn):
    path = os.path.join(out, archive)
    data = bytearray(open(path, "rb").read())
    fn(data)
    open(path, "wb").write(bytes(data))


def set_method_aes(data):
    # Method 99 with the encryption flag, in the local and central headers.
    for sig, flag_at, method_at in ((b"PK\x03\x04", 6, 8), (b"PK\x01\x02", 8, 10)):
        i = data.find(sig)
        while i >= 0:
            struct.pack_into("<HH", data, i + flag_at, struct.unpack_from("<H", data, i + flag_at)[0] | 1, 99)
            i = data.find(sig, i + 4)


def flip_data_byte(data):
    # The first member (a.txt, stored): one byte of its data changed.
    name_len, extra_len = struct.unpack_from("<HH", data, 26)
    data[30 + name_len + extra_len + 3] ^= 0x20


zip_tool("zip_deflated.zip")
zip_tool("zip_stored.zip", "-0")
zip_tool("zip_zip64.zip", "-fz")
zip_tool("zip_password.zip", "-P", "s3cret pass")
with_stub("zip_stub_adjusted.exe", "zip_deflated.zip")
subprocess.check_call(["zip", "-q", "-A", os.path.join(out, "zip_stub_adjusted.exe")])
py_zip("py_stored.zip", zipfile.ZIP_STORED)
py_zip("py_deflated.zip", zipfile.ZIP_DEFLATED)
# Low limits make zipfile write ZIP64 extra fields for the sizes and
# offsets above them, and the ZIP64 end records.
saved = zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT
zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = 1000, 1
py_zip("py_zip64.zip", zipfile.ZIP_DEFLATED, force_zip64=True)
with zipfile.ZipFile(os.path.join(out, "small_zip64.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("one.txt", b"first member " * 20)
    z.writestr("dir/two.txt", b"second member\n")
zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = saved
py_descriptor("py_descriptor.zip")
with_stub("py_stub.exe", "py_deflated.zip")
with_stub("py_stub_zip64.exe", "py_zip64.zip")

py_zip("bad_bzip2.zip", zipfile.ZIP_BZIP2)
py_zip("bad_aes.zip", zipfile.ZIP_STORED)
patch("bad_aes.zip", set_method_aes)
py_zip("bad_crc.zip", zipfile.ZIP_STORED)
patch("bad_crc.zip", flip_data_byte)
with open(os.path.join(out, "bad_truncated.zip"), "wb") as f:
    f.write(open(os.path.join(out, "py_deflated.zip"), "rb").read()[:-30])

ok = ("ok.txt", b"inside\n")
py_members("evil_dotdot.zip", [ok, ("../evil.txt", b"x")])
py_members("evil_backslash.zip", [ok, ("sub\\..\\..\\evil.txt", b"x")])
py_members("evil_absolute.zip", [ok, ("/evil.txt", b"x")])
py_members("evil_drive.zip", [ok, ("C:/evil.txt", b"x")])
py_members("evil_drive_relative.zip", [ok, ("c:evil.txt", b"x")])
py_members("evil_control.zip", [ok, ("evil\x07.txt", b"x")])
py_members("evil_symlink.zip", [ok, (symlink_info("lnk"), b"..")])
py_members("evil_symlink_slip.zip", [ok, (symlink_info("lnk"), b".."), ("lnk/evil.txt", b"x")])

# Archives that would write far more than they hold, or write one name
# twice over: refused before any byte is written.
def point_at_first_local(data):
    # Every central entry after the first points at the first local record.
    i = data.find(b"PK\x01\x02")
    first = True
    while i >= 0:
        if not first:
            struct.pack_into("<I", data, i + 42, 0)
        first = False
        i = data.find(b"PK\x01\x02", i + 4)


zeros = b"\0" * (1 << 20)
with zipfile.ZipFile(os.path.join(out, "bomb_overlap.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for n in range(10):
        z.writestr("part%d.bin" % n, zeros)
patch("bomb_overlap.zip", point_at_first_local)
ratio_data = b"\0" * (16 << 20)
with zipfile.ZipFile(os.path.join(out, "bomb_ratio.zip"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr("zeros.bin", ratio_data)
    assert z.getinfo("zeros.bin").compress_size * 1000 < len(ratio_data)


def rename_first_local(data):
    name_len = struct.unpack_from("<H", data, 26)[0]
    data[30:30 + name_len] = b"y" * name_len


py_members("local_name_differs.zip", [("x.txt", b"x"), ok])
patch("local_name_differs.zip", rename_first_local)
py_members("conflict_file_then_folder.zip", [("first.txt", b"new first"), ("a", b"new a"), ("a/b", b"new b")])
py_members("conflict_folder_then_file.zip", [("first.txt", b"new first"), ("a/b", b"new b"), ("a", b"new a")])
py_members("conflict_folder_member.zip", [("first.txt", b"new first"), ("a/", b""), ("a", b"new a")])
# zipfile warns of the duplicate name and writes it.
import warnings
warnings.simplefilter("ignore")
py_members("conflict_duplicate.zip", [("first.txt", b"new first"), ("dup.txt", b"one"), ("dup.txt", b"two")])
py_members("long_name.zip", [ok, ("d/" + "n" * 300 + ".txt", b"x")])

# What `cmd | zip - -` writes into a pipe: the member "-" with a pipe's
# mode, streamed with a data descriptor.
piped = subprocess.run(["zip", "-q", "-", "-"], input=b"read from a pipe\n", stdout=subprocess.PIPE, check=True)
open(os.path.join(out, "zip_stdin.zip"), "wb").write(piped.stdout)
# Bytes appended after the end record.
with open(os.path.join(out, "zip_trailing_bytes.zip"), "wb") as f:
    f.write(open(os.path.join(out, "zip_deflated.zip"), "rb").read() + b"appended after the archive\n")
