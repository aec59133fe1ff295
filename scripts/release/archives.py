# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Archives that hold the same bytes wherever and whenever they are made from the same files:
entries sorted, every time stamp the source date, owner root, modes 0644 or 0755."""
import gzip
import io
import os
import tarfile
import time
import zipfile


def list_files(folder):
    """Relative paths of the regular files below folder, sorted bytewise."""
    paths = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in files:
            paths.append(os.path.relpath(os.path.join(root, name), folder))
    return sorted(paths, key=lambda p: p.encode())


def _mode(path):
    return 0o755 if os.access(path, os.X_OK) else 0o644


def write_zip(folder, output, source_date_epoch):
    # ZIP cannot express dates before 1980.
    stamp = time.gmtime(max(source_date_epoch, 315532800))[:6]
    with zipfile.ZipFile(output, "w") as archive:
        for relative in list_files(folder):
            path = os.path.join(folder, relative)
            info = zipfile.ZipInfo(relative, date_time=stamp)
            info.create_system = 3  # Unix, so that the modes below count
            info.external_attr = (0o100000 | _mode(path)) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)


def write_tar_gz(folder, output, source_date_epoch, top_folder=None, extra_files=()):
    """extraFiles: (path in the archive, absolute path) pairs added beside the folder's files."""
    entries = [(relative, os.path.join(folder, relative)) for relative in list_files(folder)]
    entries += list(extra_files)
    if top_folder:
        entries = [(f"{top_folder}/{name}", path) for name, path in entries]
    entries.sort(key=lambda entry: entry[0].encode())
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.PAX_FORMAT) as archive:
        directories = set()
        for name, path in entries:
            parts = name.split("/")[:-1]
            for depth in range(1, len(parts) + 1):
                directory = "/".join(parts[:depth])
                if directory not in directories:
                    directories.add(directory)
                    archive.addfile(_tar_info(directory + "/", tarfile.DIRTYPE, 0o755, 0, source_date_epoch))
            with open(path, "rb") as source:
                data = source.read()
            archive.addfile(_tar_info(name, tarfile.REGTYPE, _mode(path), len(data), source_date_epoch),
                            io.BytesIO(data))
    with open(output, "wb") as target:
        with gzip.GzipFile(filename="", mode="wb", fileobj=target, mtime=source_date_epoch, compresslevel=9) as compressed:
            compressed.write(buffer.getvalue())


def _tar_info(name, kind, mode, size, source_date_epoch):
    info = tarfile.TarInfo(name)
    info.type, info.mode, info.size, info.mtime = kind, mode, size, source_date_epoch
    info.uid = info.gid = 0
    info.uname = info.gname = "root"
    return info
