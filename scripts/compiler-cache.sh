# shellcheck shell=bash
# The compiler cache of the test command's builds (sourced by test.sh and ci-extra.sh, with
# $root the checkout). Used when ccache is installed, unless VARNIO_CCACHE=0. The cache lives in
# the user's cache folder (VARNIO_CCACHE_DIR overrides it); its base folder is the checkout and
# the working folder is not hashed, so a clone in any other folder hits what an earlier run of
# the same sources stored. Sets varnio_cache_args for cmake's configure step.
varnio_cache_args=(-DCMAKE_CXX_COMPILER_LAUNCHER= -DCMAKE_C_COMPILER_LAUNCHER=)
if [ "${VARNIO_CCACHE:-1}" = 1 ] && command -v ccache >/dev/null 2>&1; then
  export CCACHE_DIR=${VARNIO_CCACHE_DIR:-${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/varnio/ccache}}
  export CCACHE_BASEDIR=$root
  export CCACHE_NOHASHDIR=1
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-10G}
  varnio_cache_args=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
