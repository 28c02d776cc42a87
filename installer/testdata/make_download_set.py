#!/usr/bin/env python3
"""Writes a data download set for the installer's tests into OUT.

Every archive is made by Debian's zip; the data archives with the data
password, lacs.exe with the LACS password (an empty password: none).
  usa.exe     the common database files, a table file per state key
              (st_K.MYD, st_K.MYI, st_K.frm), urb.MYD, unm.MYD, version.usa
  zp4.exe     ztV.zmp, slk.asc, ztV.cnt, CCV.ZP4 for every state code
  dpv.exe     dph.hsc/.hsf/.hsv/.hsx, lcd.zNN and hsa.zNN for NN 00 to 99
  dpvall.exe  dph.hs?, dph.z00 (renamed hsa.z00 at install), hsa.z01-99, lcd.zNN
  lot.exe     mlV.zNN for NN 00 to 99
  lacs.exe    llk.hs1, llk.hs2, version.txt
  version.txt the version
Each member holds its own name and the version (a different VERSION makes
different contents). Usage: make_download_set.py OUT VERSION DATA_PW LACS_PW
"""
import os
import subprocess
import sys

out, version, data_pw, lacs_pw = sys.argv[1:5]
codes = ("AA AE AK AL AP AR AS AZ CA CO CT DC DE FL FM GA GU HI IA ID IL IN KS KY LA MA MD ME MH MI MN MO MP "
         "MS MT NC ND NE NH NJ NM NV NY OH OK OR PA PR PW RI SC SD TN TX UT VA VI VT WA WI WV WY").split()
parts = ["%02d" % n for n in range(100)]

archives = {
    "usa.exe": ["qezub.frm", "qezub.MYD", "sl1.MYD", "sfx.MYI", "uty.frm", "cnm.MYD", "pnm.MYD", "db.opt",
                "ews.frm", "status.frm", "urb.MYD", "unm.MYD", "version.usa"]
               + ["st_%d.%s" % (k, e) for k in range(62) for e in ("MYD", "MYI", "frm")],
    "zp4.exe": ["zt%s.zmp" % version, "slk.asc", "zt%s.cnt" % version] + ["%s%s.ZP4" % (c, version) for c in codes],
    "dpv.exe": ["dph.hsc", "dph.hsf", "dph.hsv", "dph.hsx"] + ["lcd.z" + p for p in parts] + ["hsa.z" + p for p in parts],
    "dpvall.exe": ["dph.hsc", "dph.hsf", "dph.hsv", "dph.hsx", "dph.z00"] + ["hsa.z" + p for p in parts[1:]]
                  + ["lcd.z" + p for p in parts],
    "lot.exe": ["ml%s.z%s" % (version, p) for p in parts],
    "lacs.exe": ["llk.hs1", "llk.hs2", "version.txt"],
}

os.makedirs(out, exist_ok=True)
for archive, members in archives.items():
    stage = os.path.join(out, "members-" + archive)
    os.makedirs(stage, exist_ok=True)
    for m in members:
        with open(os.path.join(stage, m), "w") as f:
            f.write("%s of %s %s\n" % (m, archive, version) if not m.startswith("version") else version + "\n")
    target = os.path.join(out, archive)
    if os.path.exists(target):
        os.remove(target)
    pw = lacs_pw if archive == "lacs.exe" else data_pw
    switches = ["-P", pw] if pw else []
    subprocess.check_call(["zip", "-q", "-X", *switches, target, *members], cwd=stage)
with open(os.path.join(out, "version.txt"), "w") as f:
    f.write(version + "\n")
