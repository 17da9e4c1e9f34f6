#!/usr/bin/env bash
# A PostgreSQL cluster of its own for the tests, on 127.0.0.1 and a free port.
#   postgres-test.sh start DIR   makes the cluster below DIR and starts it; writes DIR/url (the
#                                address, without the password) and DIR/password (readable by the
#                                caller only; a new random one each time)
#   postgres-test.sh stop DIR    stops it and removes DIR
# As root the server runs as the user "postgres" (PostgreSQL refuses to run as root). A cluster
# left running by an earlier start in DIR is stopped first.
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
dir=$2
case "$dir" in /*) ;; *) dir="$PWD/$dir" ;; esac

bin=""
for candidate in "$(pg_config --bindir 2>/dev/null || true)" /usr/lib/postgresql/*/bin; do
  if [ -n "$candidate" ] && [ -x "$candidate/initdb" ] && [ -x "$candidate/pg_ctl" ]; then
    bin=$candidate
  fi
done
if [ -z "$bin" ]; then
  echo "postgres-test: no initdb and pg_ctl found (the postgresql package; ./scripts/setup.sh installs it)" >&2
  exit 1
fi

# The user the server runs as, and how to run a command as that user.
if [ "$(id -u)" -eq 0 ]; then
  if ! id postgres >/dev/null 2>&1; then
    echo "postgres-test: running as root, but there is no user \"postgres\" to run the server as" >&2
    exit 1
  fi
  as_server=(runuser -u postgres --)
  server_user=postgres
else
  as_server=()
  server_user=$(id -un)
fi

stop_cluster() {
  # The cluster may live outside DIR (see below); DIR/cluster-path names it.
  local cluster
  cluster=$(cat "$dir/cluster-path" 2>/dev/null || true)
  if [ -n "$cluster" ] && [ -f "$cluster/PG_VERSION" ]; then
    "${as_server[@]}" "$bin/pg_ctl" -D "$cluster" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$cluster"
  fi
}

case "$action" in
  stop)
    stop_cluster
    rm -rf "$dir"
    exit 0
    ;;
  start) ;;
  *) usage ;;
esac

stop_cluster
rm -rf "$dir"
mkdir -p "$dir"
chmod 700 "$dir"

# The server's user must reach its folder; where it cannot pass through DIR's parents (a home
# folder of mode 700), the cluster goes into a temporary folder of its own.
cluster="$dir/cluster"
if [ "$(id -u)" -eq 0 ]; then
  chmod 711 "$dir"
  if ! runuser -u postgres -- test -x "$dir"; then
    chmod 700 "$dir"
    cluster=$(mktemp -d /tmp/truss-postgres-test.XXXXXX)
  fi
fi
echo "$cluster" > "$dir/cluster-path"
mkdir -p "$cluster"
chmod 700 "$cluster"
[ "$(id -u)" -eq 0 ] && chown postgres: "$cluster"

password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=\n')
umask 077
printf '%s\n' "$password" > "$dir/password"
# initdb reads the password from a file that the server's user can read, removed right after.
pwfile=$(mktemp /tmp/truss-postgres-password.XXXXXX)
trap 'rm -f "$pwfile"' EXIT
printf '%s\n' "$password" > "$pwfile"
[ "$(id -u)" -eq 0 ] && chown postgres: "$pwfile"
if ! "${as_server[@]}" "$bin/initdb" -D "$cluster" -U truss --pwfile="$pwfile" -A scram-sha-256 \
     -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
  echo "postgres-test: initdb failed:" >&2
  cat "$dir/initdb.log" >&2
  exit 1
fi
rm -f "$pwfile"

# A free port: try a few at random; a taken one makes the server stop at once.
started=0
for _ in $(seq 1 20); do
  port=$((20000 + RANDOM % 40000))
  if "${as_server[@]}" "$bin/pg_ctl" -D "$cluster" -w -t 30 -l "$cluster/server.log" \
       -o "-c listen_addresses=127.0.0.1 -p $port -k $cluster" start >/dev/null 2>&1; then
    started=1
    break
  fi
done
if [ "$started" != 1 ]; then
  echo "postgres-test: the server did not start on a free port; its log:" >&2
  tail -20 "$cluster/server.log" >&2 || true
  exit 1
fi

export PGPASSWORD=$password
if ! "$bin/createdb" -h 127.0.0.1 -p "$port" -U truss truss 2>"$dir/createdb.log"; then
  echo "postgres-test: createdb failed:" >&2
  cat "$dir/createdb.log" >&2
  exit 1
fi
printf 'postgresql://truss@127.0.0.1:%s/truss\n' "$port" > "$dir/url"
echo "postgres-test: PostgreSQL for the tests at 127.0.0.1:$port (user truss, database truss), data in $cluster, as $server_user" >&2
