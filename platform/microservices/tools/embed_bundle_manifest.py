#!/usr/bin/env python3
"""Appends a bundle's resource archive to the end of its shared library.

The archive holds NAME/manifest.json (deflated) and the folder entry NAME/,
in that order. It is written as a zip archive of its own and then appended, so
its offsets count from the archive's first byte. Running the script twice on
one file leaves the file as it is.

  embed_bundle_manifest.py LIBRARY --name NAME [--output FILE]
                           [--manifest-text TEXT] [--manifest-entry PATH]

--output writes the library with its archive to FILE and leaves LIBRARY as it
is. --manifest-text and --manifest-entry replace the manifest's content and
entry name; the framework's tests use them to build damaged bundles.
"""

import argparse
import io
import json
import shutil
import sys
import zipfile

FIXED_TIME = (1980, 1, 1, 0, 0, 0)


def manifest_text(name):
    manifest = {"bundle.symbolic_name": name, "bundle.activator": True}
    return json.dumps(manifest, indent=4) + "\n"


def build_archive(name, text, entry):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        info = zipfile.ZipInfo(entry, FIXED_TIME)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        archive.writestr(info, text.encode("utf-8"))

        folder = zipfile.ZipInfo(name + "/", FIXED_TIME)
        folder.compress_type = zipfile.ZIP_STORED
        folder.external_attr = (0o40755 << 16) | 0x10
        archive.writestr(folder, b"")
    return buffer.getvalue()


def has_archive(path):
    try:
        return zipfile.is_zipfile(path)
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("library")
    parser.add_argument("--name", required=True)
    parser.add_argument("--output")
    parser.add_argument("--manifest-text")
    parser.add_argument("--manifest-entry")
    args = parser.parse_args()

    target = args.output or args.library
    if args.output:
        shutil.copyfile(args.library, target)
    if has_archive(target):
        # A repeated post-build run after no relink: the archive is there.
        print(f"{target} already carries a bundle archive")
        return 0

    text = args.manifest_text if args.manifest_text is not None else manifest_text(args.name)
    entry = args.manifest_entry or args.name + "/manifest.json"
    with open(target, "ab") as library:
        library.write(build_archive(args.name, text, entry))
    return 0


if __name__ == "__main__":
    sys.exit(main())
