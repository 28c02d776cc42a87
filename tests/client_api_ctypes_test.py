#!/usr/bin/env python3
"""Every client export family called through ctypes, as a foreign caller
does, against nuvsvcd on the test universe.

Usage: client_api_ctypes_test.py BUILD_DIR PORT
The server has 4 persistent slots, all free at the start.
"""
import ctypes
import os
import socket
import sys

build, port = sys.argv[1], sys.argv[2].encode()
I32 = ctypes.c_int32
failures = []

ADDRESS = b"50 W 34TH ST::NEW YORK NY 10001"
LABEL_REQUEST = b"@@jo doe@@\r\n50 W 34TH ST\r\nNEW YORK NY 10001"


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def load(name):
    return ctypes.CDLL(f"{build}/deliverables/lib{name}.so")


def text_fn(lib, name):
    f = getattr(lib, name)
    f.restype = ctypes.c_char_p
    return f


def ref(n):
    return ctypes.byref(I32(n))


def engine_family(lib, prefix, label):
    """The exports that nuvcass and the orvalis copy share."""
    def fn(n):
        return getattr(lib, prefix + n)

    def tfn(n):
        return text_fn(lib, prefix + n)

    check(f"{label} NUVServices bad port", fn("NUVServices")(b"127.0.0.1", b"75a"), -1)
    check(f"{label} NUVServices", fn("NUVServices")(b"127.0.0.1", port), 0)
    length = I32(0)
    reply = tfn("AMSWin32Svc")(None, ref(1), ADDRESS, b"JOHN DOE", ctypes.byref(length))
    check(f"{label} AMSWin32Svc record reply", reply[:5], b"00168")
    check(f"{label} AMSWin32Svc length", length.value, len(reply))
    reply = tfn("AMSInetdSvc")(None, ref(1), ADDRESS, b"JOHN DOE", ctypes.byref(length))
    check(f"{label} AMSInetdSvc record reply", reply[:5], b"00168")
    check(f"{label} AMSWin32Cmd ping", tfn("AMSWin32Cmd")(b"<cmd=ping>"), b"<SOCKET>")
    check(f"{label} AMSInetdCmd ping", tfn("AMSInetdCmd")(b"<cmd=ping>"), b"<SOCKET>")
    check(f"{label} AMSWin32Cmd too long", tfn("AMSWin32Cmd")(b"x" * 1025), b"request too int (1025) - max (1024)")
    key = I32(-5)
    state = ctypes.create_string_buffer(3)
    check(f"{label} PAINTERZip2State", tfn("PAINTERZip2State")(ref(0), b"10001", ctypes.byref(key), state), b"")
    check(f"{label} PAINTERZip2State state", state.value, b"NY")
    counts = [fn("PAINTERApcZipCount")(ref(0), ref(k), ctypes.byref(key)) for k in range(62)]
    check(f"{label} PAINTERApcZipCount finds the city's ZIPs", any(c > 0 for c in counts), True)
    status = I32(-9)
    tfn("PAINTERZp5")(ref(128), b"10001", ref(0), ref(0), ref(0), ref(0), ctypes.byref(status))
    check(f"{label} PAINTERZp5 status read", status.value >= 0, True)
    result, footnote = I32(-7), ctypes.create_string_buffer(10)
    c1, c2 = ctypes.create_string_buffer(1), ctypes.create_string_buffer(1)
    reply = tfn("ZTDPVpainterD")(ref(0), b"S", b"C001", ref(0), b"10001", b"0001", b"50", b"", b"", b"", ref(0),
                                 ctypes.byref(result), footnote, c1, c2)
    check(f"{label} ZTDPVpainterD", (reply, 0 <= result.value <= 255), (b"", True))
    check(f"{label} PainterIllegalCharacters", fn("PainterIllegalCharacters")(b"AB;C"), 2)
    check(f"{label} NUVCheckNumber", (fn("NUVCheckNumber")(b"ONE"), fn("NUVCheckNumber")(b"ABC")), (1, 0))
    out = ctypes.create_string_buffer(3)
    check(f"{label} AMSfu_dpc4pno", tfn("AMSfu_dpc4pno")(out, b"123A", ref(0)), b"23")
    check(f"{label} AMSObservation", tfn("AMSObservation")(ref(29)), b"MATCHED")
    check(f"{label} AMSuffixWord", tfn("AMSuffixWord")(b"AVE"), b"AVENUE")
    mask = I32(0)
    check(f"{label} AMSetDiagnosticLog", fn("AMSetDiagnosticLog")(ctypes.byref(mask)), 2)
    reply = tfn("AMSWin32Svc")(None, ctypes.byref(mask), ADDRESS, b"", ctypes.byref(length))
    check(f"{label} diagnostic reply cut at its length", len(reply), int(reply[:5]))


def engine_only(lib):
    """The exports that only the engine library has."""
    check("NUVService port 0", lib.NUVService(b"127.0.0.1", b"0"), -1)
    check("NUVService", lib.NUVService(b"127.0.0.1", port), 0)
    check("AMSXlateSvcEnable", lib.AMSXlateSvcEnable(b"EWS,RDI"), 36)
    mask = I32(0)
    lib.AMSResetDiagnosticLog(ctypes.byref(mask))
    check("AMSetBatch", lib.AMSetBatch(ctypes.byref(mask)), 1)
    check("AMSRqstPersistentSvc", lib.AMSRqstPersistentSvc(), 1)
    check("AMSPersistentSvc ping", text_fn(lib, "AMSInetdCmd")(b"<cmd=ping>"), b"<PERSISTENT>")
    check("AMStopPersistentSvc", lib.AMStopPersistentSvc(), 1)
    os.environ["NUV_SERVICE_START_ZTVCD"] = "true"
    os.environ["NUV_SERVICE_STOP_ZTVCD"] = "false"
    check("SVCStart", lib.SVCStart(), 0)
    check("SVCStop", lib.SVCStop(), 1)
    host = ctypes.create_string_buffer(81)
    check("AMSLocalHost", text_fn(lib, "AMSLocalHost")(host), socket.gethostname()[:80].encode())
    check("AMStatisticsStart", lib.AMStatisticsStart(), 0)


def ztapix_family(lib, prefix):
    def fn(n):
        return getattr(lib, prefix + n)

    check(f"ztapix {prefix}NUVService 75a", fn("NUVService")(b"127.0.0.1", b"75a"), -1)
    check(f"ztapix {prefix}NUVService", fn("NUVService")(b"127.0.0.1", port), 0)
    reply = ctypes.create_string_buffer(4097)
    check(f"ztapix {prefix}NUVPing", (fn("NUVPing")(reply), reply.value), (0, b"<SOCKET>"))
    held = socket.create_connection(("127.0.0.1", int(port)))
    held.sendall(b"<cmd=pers>")
    got = b""
    while not got.endswith(b"<<FIN>>"):
        got += held.recv(100)
    check(f"ztapix {prefix}NUVStat one of four used", fn("NUVStat")(reply), 3)
    held.sendall(b"<cmd=done>")
    held.recv(100)
    held.close()
    count = fn("NUVapigen2")(reply, LABEL_REQUEST)
    check(f"ztapix {prefix}NUVapigen2", count >= 1, True)
    city, state, zip_ = (ctypes.create_string_buffer(n) for n in (129, 3, 11))
    check(f"ztapix {prefix}NUVgen2csz", fn("NUVgen2csz")(ref(1), city, state, zip_), 1)
    check(f"ztapix {prefix}NUVgen2csz fields", (city.value, state.value, zip_.value[:5]), (b"New York", b"NY", b"10001"))
    check(f"ztapix {prefix}NUVgen2csz index 0", fn("NUVgen2csz")(ref(0), city, state, zip_), -1)
    lines = [ctypes.create_string_buffer(129) for _ in range(5)]
    check(f"ztapix {prefix}NUVgen2lines", fn("NUVgen2lines")(ref(1), *lines), 1)
    check(f"ztapix {prefix}NUVgen2lines key line", lines[0].value.startswith(b"//KEY=1 REL=105 "), True)
    keys = [ctypes.create_string_buffer(n) for n in (33, 33, 33, 33, 33, 129)]
    check(f"ztapix {prefix}NUVgen2keys", (fn("NUVgen2keys")(ref(1), *keys), keys[0].value), (1, b"105"))
    foot = ctypes.create_string_buffer(10)
    chars = [ctypes.create_string_buffer(1) for _ in range(4)]
    check(f"ztapix {prefix}NUVgen2dpv", fn("NUVgen2dpv")(ref(1), foot, *chars), 1)
    check(f"ztapix {prefix}NUVproxy", fn("NUVproxy")(ctypes.byref(ctypes.c_uint8(1))), 0)
    check(f"ztapix {prefix}NUVapigen kept", fn("NUVapigen")(reply, LABEL_REQUEST), count)
    check(f"ztapix {prefix}NUVproxy off", fn("NUVproxy")(ctypes.byref(ctypes.c_uint8(0))), 0)


nuvcass = load("nuvcass")
engine_family(nuvcass, "", "nuvcass")
engine_only(nuvcass)
orvalis = load("orvalis")
engine_family(orvalis, "", "orvalis")
engine_family(orvalis, "_", "orvalis _")
ztapix = load("ztapix")
ztapix_family(ztapix, "")
ztapix_family(ztapix, "_")

for f in failures:
    print("FAIL:", f)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
