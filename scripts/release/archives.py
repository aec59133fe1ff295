# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Archives that hold the same bytes wherever and whenever they are made from the same files:
entries sorted, every time stamp the source date, owner root, modes 0644 or 0755."""
import gzip
import io
import os
import pathlib
import tarfile
import time
import zipfile


def list_files(folder):
    """Relative paths of the regular files below folder, sorted bytewise."""
    files = (path.relative_to(folder).as_posix() for path in pathlib.Path(folder).rglob("*") if path.is_file())
    return sorted(files, key=str.encode)


def _entries(folder, top_folder=None, extra_files=()):
    """(name in the archive, mode, bytes) of each file, sorted bytewise by name."""
    pairs = [(relative, os.path.join(folder, relative)) for relative in list_files(folder)] if folder else []
    for name, path in sorted(pairs + list(extra_files), key=lambda pair: pair[0].encode()):
        with open(path, "rb") as source:
            yield (f"{top_folder}/{name}" if top_folder else name, 0o755 if os.access(path, os.X_OK) else 0o644,
                   source.read())


def write_zip(folder, output, source_date_epoch):
    # ZIP cannot express dates before 1980.
    stamp = time.gmtime(max(source_date_epoch, 315532800))[:6]
    with zipfile.ZipFile(output, "w") as archive:
        for name, mode, data in _entries(folder):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3  # Unix, so that the modes below count
            info.external_attr = (0o100000 | mode) << 16
            archive.writestr(info, data, zipfile.ZIP_DEFLATED, compresslevel=9)


def write_tar_gz(folder, output, source_date_epoch, top_folder=None, extra_files=()):
    """folder: None for an archive of extra_files alone, (path in the archive, absolute path) pairs
    added beside the folder's files; top_folder: a folder that holds every entry."""
    with (open(output, "wb") as target,
          gzip.GzipFile(filename="", mode="wb", fileobj=target, mtime=source_date_epoch, compresslevel=9) as compressed,
          tarfile.open(fileobj=compressed, mode="w", format=tarfile.PAX_FORMAT) as archive):
        directories = set()
        for name, mode, data in _entries(folder, top_folder, extra_files):
            for directory in reversed(pathlib.PurePosixPath(name).parents[:-1]):
                if directory not in directories:
                    directories.add(directory)
                    archive.addfile(_tar_info(f"{directory}/", tarfile.DIRTYPE, 0o755, 0, source_date_epoch))
            archive.addfile(_tar_info(name, tarfile.REGTYPE, mode, len(data), source_date_epoch), io.BytesIO(data))


def _tar_info(name, kind, mode, size, source_date_epoch):
    info = tarfile.TarInfo(name)
    info.type, info.mode, info.size, info.mtime = kind, mode, size, source_date_epoch
    info.uname = info.gname = "root"
    return info
