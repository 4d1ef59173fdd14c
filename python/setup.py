"""Builds the densest package with the project's own CMake build.

`pip install --no-build-isolation .` (in this folder) configures the project
in a temporary build folder with the Python that runs pip, builds only the
module target, and puts the built core into the package, so the module is
compiled exactly as `cmake --build` compiles it (same sources, flags and
libraries). Needs cmake, a C++17 compiler, pybind11 and the Python headers
(Debian: cmake g++ pybind11-dev python3-dev zlib1g-dev). DENSEST_CMAKE_BUILD_DIR
names the CMake build folder to use (default: one under build/ here).
"""

import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)


if not os.path.exists(os.path.join(root, "CMakeLists.txt")):
    sys.exit("setup.py builds from the project's source tree: run pip on the python/ folder of a full checkout")


def entry_points():
    # The NetworkX backend; CMake's build and install declare the same file.
    with open(os.path.join(here, "entry_points.txt"), encoding="utf-8") as declared:
        return declared.read()


def project_version():
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as top:
        return re.search(r"project\([^)]*VERSION\s+([0-9.]+)", top.read()).group(1)


class cmake_build_ext(build_ext):
    def build_extension(self, ext):
        build = os.environ.get("DENSEST_CMAKE_BUILD_DIR") or os.path.join(self.build_temp, "cmake")
        build = os.path.abspath(build)
        subprocess.check_call(["cmake", "-S", root, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                               "-DDSG_BUILD_TESTS=OFF", "-DDSG_BUILD_BENCH=OFF", "-DDSG_BUILD_PYTHON=ON",
                               "-DDSG_PYTHON=" + sys.executable])
        subprocess.check_call(["cmake", "--build", build, "--target", "densest_python",
                               "-j", str(os.cpu_count() or 1)])
        built = os.path.join(build, "python", "densest", os.path.basename(self.get_ext_filename(ext.name)))
        if not os.path.exists(built):
            sys.exit(f"the module was not built (see the CMake output above for why): {built}")
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(built, target)


setup(
    name="densest",
    version=project_version(),
    description="The densest subgraph of NetworkX, SciPy and NumPy graphs, with a certified bound",
    packages=["densest"],
    package_data={"densest": ["py.typed", "_core.pyi"]},
    ext_modules=[Extension("densest._core", sources=[])],
    cmdclass={"build_ext": cmake_build_ext},
    entry_points=entry_points(),
    python_requires=">=3.8",
    zip_safe=False,
)
