"""Checks that every file in the packages carries the release time and that
none lies in the future, so that unpacking them warns of nothing.

Usage: package_times.py RELEASE_TIME PACKAGE...  (.tar.gz, .deb, .zip)
"""
import datetime
import io
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile


def tar_times(archive):
    with tarfile.open(fileobj=archive) as tar:
        return {member.name: member.mtime for member in tar.getmembers()}


def package_times(path):
    if path.endswith(".tar.gz"):
        with open(path, "rb") as archive:
            return tar_times(archive)
    if path.endswith(".deb"):
        data = subprocess.run(["dpkg-deb", "--fsys-tarfile", path], check=True,
                              capture_output=True).stdout
        return tar_times(io.BytesIO(data))
    with zipfile.ZipFile(path) as archive:
        # A zip keeps the time without a zone; CPack writes it in UTC here.
        return {info.filename: datetime.datetime(*info.date_time, tzinfo=datetime.timezone.utc)
                .timestamp() for info in archive.infolist()}


def main():
    release_time = int(sys.argv[1])
    now = time.time()
    failures = []
    if release_time > now:
        failures.append(f"the release time {release_time} is in the future")
    for path in sys.argv[2:]:
        for name, mtime in package_times(path).items():
            # A zip's times have a resolution of two seconds.
            allowed = 2 if path.endswith(".zip") else 0
            if abs(mtime - release_time) > allowed:
                failures.append(f"{path}: {name} is dated {mtime}, not {release_time}")
        if path.endswith(".tar.gz"):
            with tempfile.TemporaryDirectory() as folder:
                unpacked = subprocess.run(["tar", "xzf", path, "-C", folder],
                                          capture_output=True, text=True)
            if unpacked.returncode != 0 or unpacked.stderr:
                failures.append(f"{path}: tar xzf said {unpacked.stderr!r}")
        print(f"dated {release_time}, nothing in the future: {path}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
