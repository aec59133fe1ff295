# The project's own files, for the checks that read them (source it; it defines a function only).

# The C and C++ files of the project at ROOT, NUL-separated, as paths from ROOT: in a git
# checkout the files git tracks or would track; in a copy without git metadata (an archive of
# the tree) every such file but build results.
project_c_sources() {  # root
  if [ -e "$1/.git" ]; then
    git -C "$1" ls-files -z --cached --others --exclude-standard -- '*.c' '*.h' '*.cpp' '*.hpp'
  else
    (cd "$1" && find . \( -path ./build -o -path ./dist \) -prune -o -type f \
      \( -name '*.c' -o -name '*.h' -o -name '*.cpp' -o -name '*.hpp' \) -printf '%P\0')
  fi
}
