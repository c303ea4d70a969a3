#!/usr/bin/python3
"""Writes the release zip with fixed entry order, times and permissions, so the same files
give the same bytes: release_zip.py OUT.zip FOLDER_IN_ZIP EPOCH FILE...

Every entry is FOLDER_IN_ZIP/<file name>, in the order given, dated EPOCH (UTC; 1980-01-01 at
the earliest, the zip format's first day), mode 0644, deflated at level 9.
"""
import os
import sys
import time
import zipfile


def main():
    out, folder, epoch, *files = sys.argv[1:]
    stamp = max(time.gmtime(int(epoch))[:6], (1980, 1, 1, 0, 0, 0))
    temporary = out + ".part"
    with zipfile.ZipFile(temporary, "w") as archive:
        for path in files:
            info = zipfile.ZipInfo(f"{folder}/{os.path.basename(path)}", date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so the mode below is what unzip applies
            info.external_attr = 0o100644 << 16
            with open(path, "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)
    os.replace(temporary, out)


if __name__ == "__main__":
    main()
