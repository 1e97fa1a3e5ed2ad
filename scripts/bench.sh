#!/usr/bin/env bash
# Benchmarks against peer programs measured in the same run (not part of CI):
#   bash scripts/bench.sh              everything
#   bash scripts/bench.sh play seek    only some groups: play limit seek startup course fill memory
#                                      window (the real program's window)
# Builds Release into build-bench, starts the private X server, sound server and session bus of
# scripts/services.sh, makes the media with ffmpeg once, runs each benchmark pinned to a few
# cores and prints every figure with its ratio to the peer.
# Environment: BENCH_CORES (default 10-13), BENCH_REPEAT (runs of each playback, default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

cores=${BENCH_CORES:-10-13}
repeat=${BENCH_REPEAT:-3}
groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(play limit seek startup course fill memory window)
want() { local g; for g in "${groups[@]}"; do [ "$g" = "$1" ] && return 0; done; return 1; }

bash scripts/install-deps.sh
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNIO_BENCH=ON >/dev/null
cmake --build "$build" -j "${VARNIO_JOBS:-4}" --target varnio bench_player bench_startup bench_course bench_fill bench_window >/dev/null
bin="$root/$build/bench"

# Media, made once: a 1080p30 H.264/AAC video with some grain (about 6 Mbit/s), the same at
# 720p, and a speech-like mono lecture.
media="$root/$build/bench-media"
mkdir -p "$media"
make_media() {
  local name=$1; shift
  [ -s "$media/$name" ] && return 0
  ffmpeg -hide_banner -loglevel error -y "$@" "$media/part-$name"
  mv "$media/part-$name" "$media/$name"
}
make_media hd1080.mp4 -f lavfi -i "testsrc2=size=1920x1080:rate=30" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 24 -vf "noise=alls=2:allf=t" \
  -c:v libx264 -preset veryfast -crf 23 -g 60 -pix_fmt yuv420p -c:a aac -ac 2 -b:a 128k -movflags +faststart
make_media hd720.mp4 -i "$media/hd1080.mp4" -vf scale=1280:720 -c:v libx264 -preset veryfast -crf 23 \
  -g 60 -pix_fmt yuv420p -c:a copy -movflags +faststart
# For seeks seen on screen: a colour that changes every 5 s (so a 10 s seek shows one that
# playing on does not reach), with grain for the decoder; key frames every 2 s and every 10 s.
make_media seek1080.mp4 -f lavfi -i "color=c=0xc03030:s=1920x1080:r=30,noise=alls=3:allf=t,hue=H=2*PI*floor(t/5)/5" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 60 -c:v libx264 -preset veryfast -crf 23 -g 60 \
  -pix_fmt yuv420p -c:a aac -b:a 128k -movflags +faststart
make_media seek1080g10.mp4 -i "$media/seek1080.mp4" -c:v libx264 -preset veryfast -crf 23 -g 300 \
  -pix_fmt yuv420p -c:a copy -movflags +faststart
# The 1080p picture above with a key frame every 10 s, as long screen recordings have, for the
# engine's seek latency beside the 2-s file.
make_media hd1080-k10.mp4 -f lavfi -i "testsrc2=size=1920x1080:rate=30" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 40 -vf "noise=alls=2:allf=t" \
  -c:v libx264 -preset veryfast -crf 23 -g 300 -keyint_min 300 -sc_threshold 0 -pix_fmt yuv420p \
  -c:a aac -ac 2 -b:a 128k -movflags +faststart
make_media lecture.m4a -f lavfi -i "sine=frequency=220:sample_rate=44100,volume=0.5" -t 24 \
  -c:a aac -ac 1 -b:a 64k -movflags +faststart

source scripts/services.sh
varnio_start_services

out=$(mktemp -d /tmp/varnio-bench.XXXXXX)
declare -A fig

# Runs a command once, pinned to the cores, under /usr/bin/time; keeps per key the lowest CPU
# seconds (user + system) per media second as <key>_cpu with that run's peak resident memory (MiB)
# as <key>_mib, and every run's figure in <key>_spread. The callers go round all commands once per
# repeat, so that peers and Varnio share whatever else the machine is doing at the time.
measure() {
  local key=$1 media_s=$2; shift 2
  local i t u s m e c
  i=$(( ${fig[${key}_n]:-0} + 1 ))
  fig[${key}_n]=$i
  t="$out/$key.$i"
  /usr/bin/time -o "$t.time" -f "%U %S %M %e" taskset -c "$cores" "$@" >"$t.out" 2>"$t.err" </dev/null || {
    echo "  $key: run $i failed (see $t.err)"; tail -3 "$t.err"; return 0; }
  read -r u s m e <"$t.time"
  c=$(awk -v u="$u" -v s="$s" -v d="$media_s" 'BEGIN { printf "%.4f", (u + s) / d }')
  fig[${key}_spread]="${fig[${key}_spread]:-}${fig[${key}_spread]:+ }$c"
  if [ -z "${fig[${key}_cpu]:-}" ] || awk -v a="$c" -v b="${fig[${key}_cpu]}" 'BEGIN { exit !(a < b) }'; then
    fig[${key}_cpu]=$c
    fig[${key}_mib]=$(awk -v m="$m" 'BEGIN { printf "%.1f", m / 1024 }')
  fi
}

# Collects the "result name value" lines of a benchmark program's output.
collect() {
  local file=$1 name value
  while read -r tag name value; do
    [ "$tag" = result ] && fig[$name]=$value
  done <"$file"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Every round's ratio of two measured keys (their runs are kept in round order) and the median
# of those ratios: each ratio shares its round's load, where best / best could take two rounds.
per_round() {
  local ratios
  ratios=$(awk -v a="${fig[$1_spread]:-}" -v b="${fig[$2_spread]:-}" 'BEGIN {
    n = split(a, x, " "); m = split(b, y, " "); if (m < n) n = m
    for (i = 1; i <= n; i++) printf "%.2f ", (y[i] > 0 ? x[i] / y[i] : 0) }')
  echo "${ratios}-> median $(echo "$ratios" | median)"
}
line() { printf '  %-44s %s\n' "$1" "$2"; }

echo "Varnio benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, pinned to cores $cores, $repeat runs each"

duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }

play_round() {
  local m f d
  for m in hd1080 hd720 lecture; do
    f="$media/$m.mp4"; [ "$m" = lecture ] && f="$media/lecture.m4a"
    d=$(duration "$f")
    measure "${m}_varnio" "$d" "$bin/bench_player" play "$f"
    [ "$m" != lecture ] && measure "${m}_varnio_gl" "$d" "$bin/bench_player" play "$f" --gpu
    # The same raster run without the X server's OpenGL integration: what loading the software
    # OpenGL driver at start-up costs in memory.
    [ "$m" = hd1080 ] && measure "${m}_varnio_nogl" "$d" env QT_XCB_GL_INTEGRATION=none "$bin/bench_player" play "$f"
    if [ "$m" = lecture ]; then
      measure "${m}_mpv" "$d" mpv --no-config --vo=null --ao=pulse --keep-open=no --really-quiet "$f"
      measure "${m}_ffplay" "$d" env SDL_AUDIODRIVER=pulseaudio ffplay -hide_banner -loglevel error -autoexit -nodisp "$f"
    else
      measure "${m}_mpv" "$d" mpv --no-config --vo=x11 --ao=pulse --geometry=960x540 --autofit=960x540 \
        --keep-open=no --really-quiet "$f"
      measure "${m}_mpv_gl" "$d" mpv --no-config --vo=gpu --gpu-context=x11egl --ao=pulse --geometry=960x540 \
        --autofit=960x540 --keep-open=no --really-quiet "$f"
      measure "${m}_ffplay" "$d" env SDL_AUDIODRIVER=pulseaudio ffplay -hide_banner -loglevel error -autoexit \
        -x 960 -y 540 "$f"
    fi
    # Figures the engine reports for the playback alone (after start-up), from its latest run.
    collect "$out/${m}_varnio.${fig[${m}_varnio_n]}.out"
    fig[${m}_varnio_inside]=${fig[play_cpu_per_media_s]:-}
    fig[${m}_varnio_dropped]=${fig[play_dropped]:-}
  done
}

limit_round() {
  local m f d
  for m in hd1080 hd720; do
    f="$media/$m.mp4"; d=$(duration "$f")
    measure "${m}_decode" "$d" ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -i "$f" -f null -
    measure "${m}_scale" "$d" ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -i "$f" \
      -vf scale=960:540:force_original_aspect_ratio=decrease,format=rgb32 -f null -
    # The same work paced in real time (-re), as a player does it: not the limit, but it shows
    # what pacing alone costs (cold caches, a wake-up per picture).
    measure "${m}_scale_rt" "$d" ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -re -i "$f" \
      -vf scale=960:540:force_original_aspect_ratio=decrease,format=rgb32 -f null -
  done
}

if want play || want limit; then
  echo "Playback in a 960x540 window, sound to the null sink; limit: ffmpeg with one decoding thread"
  echo "(the engine alone in bench_player; CPU seconds per media second, whole process, the best of"
  echo " $repeat rounds and every run; ratios per round with their median; peak resident MiB of the best run)"
  for r in $(seq "$repeat"); do
    want play && play_round
    want limit && limit_round
  done
fi

if want play || want limit; then
  for m in hd1080 hd720 lecture; do
    [ -n "${fig[${m}_varnio_cpu]:-}" ] || [ -n "${fig[${m}_decode_cpu]:-}" ] || continue
    echo "  $m:"
    for k in varnio varnio_gl varnio_nogl mpv mpv_gl ffplay decode scale scale_rt; do
      [ -n "${fig[${m}_${k}_cpu]:-}" ] || continue
      line "$k" "cpu/s ${fig[${m}_${k}_cpu]}  peak ${fig[${m}_${k}_mib]} MiB  (runs: ${fig[${m}_${k}_spread]})"
    done
    v=${fig[${m}_varnio_cpu]:-}
    if [ -n "$v" ]; then
      [ -n "${fig[${m}_mpv_cpu]:-}" ] && line "varnio / mpv per round" "$(per_round "${m}_varnio" "${m}_mpv")"
      [ -n "${fig[${m}_ffplay_cpu]:-}" ] && line "varnio / ffplay per round" "$(per_round "${m}_varnio" "${m}_ffplay")"
      [ -n "${fig[${m}_decode_cpu]:-}" ] && line "varnio / decode limit per round" \
        "$(per_round "${m}_varnio" "${m}_decode")"
      [ -n "${fig[${m}_scale_cpu]:-}" ] && line "varnio / decode+scale limit per round" \
        "$(per_round "${m}_varnio" "${m}_scale")"
      [ -n "${fig[${m}_scale_rt_cpu]:-}" ] && line "varnio / decode+scale paced in real time" \
        "$(per_round "${m}_varnio" "${m}_scale_rt")"
      [ -n "${fig[${m}_varnio_inside]:-}" ] && line "varnio playback only (after start-up)" \
        "cpu/s ${fig[${m}_varnio_inside]}, pictures dropped ${fig[${m}_varnio_dropped]}"
    fi
    g=${fig[${m}_varnio_gl_cpu]:-}
    if [ -n "$g" ]; then
      [ -n "${fig[${m}_mpv_gl_cpu]:-}" ] && line "varnio OpenGL / mpv OpenGL (software GL)" \
        "$(per_round "${m}_varnio_gl" "${m}_mpv_gl")"
      [ -n "${fig[${m}_decode_cpu]:-}" ] && line "varnio OpenGL / decode limit" \
        "$(per_round "${m}_varnio_gl" "${m}_decode")"
    fi
    [ "$m" = hd1080 ] && [ -n "$v" ] && line "peak memory at 1080p (target <= 150 MiB)" \
      "raster ${fig[hd1080_varnio_mib]} MiB (${fig[hd1080_varnio_nogl_mib]:-n/a} without GL integration), OpenGL ${fig[hd1080_varnio_gl_mib]:-n/a} MiB, mpv ${fig[hd1080_mpv_mib]:-n/a} MiB"
  done
fi

if want seek; then
  for keys in 2 10; do
    if [ "$keys" = 2 ]; then file=hd1080.mp4; goal=" (target median < 150 ms)"; else file=hd1080-k10.mp4; goal=""; fi
    echo "Seek latency on a complete 1080p file, a key frame every $keys s (request to the first new picture painted)"
    taskset -c "$cores" "$bin/bench_player" seek "$media/$file" --count 25 --keys "$keys" \
      >"$out/seek$keys.out" 2>"$out/seek$keys.err" || true
    collect "$out/seek$keys.out"
    for k in fwd_key back_key fwd_exact back_exact; do
      line "$k$goal" \
        "median ${fig[seek_${k}_median_ms]:-?} ms, worst ${fig[seek_${k}_worst_ms]:-?} ms, missed ${fig[seek_${k}_missed]:-?}"
    done
  done
fi

if want startup; then
  echo "Start-up to the course list painted, 50 courses"
  taskset -c "$cores" "$bin/bench_startup" --runs 15 >"$out/startup.out" 2>"$out/startup.err" || true
  collect "$out/startup.out"
  line "process start to painted (target < 500 ms)" \
    "median ${fig[startup_median_ms]:-?} ms, best ${fig[startup_best_ms]:-?}, worst ${fig[startup_worst_ms]:-?}"
  line "from main() to painted" "median ${fig[startup_in_process_median_ms]:-?} ms"
fi

if want course; then
  echo "Course of 5000 items"
  taskset -c "$cores" "$bin/bench_course" --items 5000 --runs 5 >"$out/course.out" 2>"$out/course.err" || true
  collect "$out/course.out"
  line "SCourse::Load" "median ${fig[course_load_median_ms]:-?} ms"
  line "listed: Load + layout + paint (target < 1000 ms)" \
    "median ${fig[course_listed_median_ms]:-?} ms, worst ${fig[course_listed_worst_ms]:-?} ms"
  line "search + paint (after the field's pause)" \
    "median ${fig[course_search_median_ms]:-?} ms, worst ${fig[course_search_worst_ms]:-?} ms"
  line "clearing the search" "median ${fig[course_search_clear_median_ms]:-?} ms"
  for n in 400 2000; do
    taskset -c "$cores" "$bin/bench_course" --items 50 --runs 3 --pictures $n >"$out/text$n.out" 2>"$out/text$n.err" || true
    collect "$out/text$n.out"
    line "text page of $n pictures shown / resized" \
      "median ${fig[text_shown_median_ms]:-?} ms / ${fig[text_resized_median_ms]:-?} ms"
  done
fi

if want fill; then
  echo "Cache fill from the stand-in content network on loopback, 256 MiB, files on /dev/shm (5 rounds, MiB/s)"
  taskset -c "$cores" "$bin/bench_fill" --mib 256 --runs 5 >"$out/fill.out" 2>"$out/fill.err" || true
  collect "$out/fill.out"
  line "curl -o /dev/null" "best ${fig[fill_curl_mib_s]:-?} (median ${fig[fill_curl_median_mib_s]:-?})"
  line "curl into a file beside the cache files" \
    "best ${fig[fill_curl_file_mib_s]:-?} (median ${fig[fill_curl_file_median_mib_s]:-?})"
  line "player Downloader" "best ${fig[fill_player_mib_s]:-?} (median ${fig[fill_player_median_mib_s]:-?})"
  line "download list" "best ${fig[fill_list_mib_s]:-?} (median ${fig[fill_list_median_mib_s]:-?})"
  line "receiving CPU s/GiB: player, list, curl" \
    "${fig[fill_player_cpu_s_per_gib]:-?}, ${fig[fill_list_cpu_s_per_gib]:-?}, ${fig[fill_curl_cpu_s_per_gib]:-?}"
  for who in player list; do
    rounds=""
    for r in 1 2 3 4 5; do rounds="$rounds $(printf '%.2f' "${fig[fill_${who}_ratio_$r]:-0}")"; done
    line "$who / curl into a file per round (target >= 0.95)" \
      "${rounds# } -> median $(printf '%.2f' "${fig[fill_${who}_ratio_median]:-0}")"
  done
fi

if want memory; then
  echo "Resident memory across 100 item opens and closes (1080p, 720p, lecture in turn)"
  taskset -c "$cores" "$bin/bench_player" memory "$media/hd1080.mp4" "$media/hd720.mp4" "$media/lecture.m4a" \
    --opens 100 >"$out/memory.out" 2>"$out/memory.err" || true
  collect "$out/memory.out"
  line "RSS after 1 / 10 / 50 / 100 opens (must not grow)" \
    "${fig[memory_rss_after_1_mib]:-?} / ${fig[memory_rss_after_10_mib]:-?} / ${fig[memory_rss_after_50_mib]:-?} / ${fig[memory_rss_after_100_mib]:-?} MiB"
fi

# ---- The real program's window ----------------------------------------------------------------
# CPU of a program over a fixed stretch of playback that starts 2 s after it was started (the
# peer's start-up is left out, as bench_window leaves out Varnio's): "<cpu per s> <VmHWM MiB>".
steady() {
  local seconds=$1; shift
  taskset -c "$cores" "$@" >/dev/null 2>&1 </dev/null &
  local pid=$! a b
  sleep 2
  a=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)
  sleep "$seconds"
  b=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)
  local hwm
  hwm=$(awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status" 2>/dev/null || echo 0)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v a="$a" -v b="$b" -v s="$seconds" -v t="$(getconf CLK_TCK)" -v m="$hwm" \
    'BEGIN { printf "%.4f %s\n", (b - a) / t / s, m }'
}
if want window; then
  echo "The real varnio window on one course from the stand-in server, started with a click on its row"
  echo "(CPU per media second over 16 s after the first picture; mpv --vo=x11 960x540 over the same stretch)"
  window_seconds=16
  for m in hd1080 hd720; do
    ratios=""; limits=""; mems=""
    for r in $(seq "$repeat"); do
      "$bin/bench_window" play "$media/$m.mp4" --seconds "$window_seconds" --cores "$cores" \
        >"$out/window_$m.$r.out" 2>"$out/window_$m.$r.err" || { echo "  $m round $r: failed"; continue; }
      collect "$out/window_$m.$r.out"
      v=${fig[window_cpu_per_s]}; vm=${fig[window_peak_mib]}
      read -r p pm < <(steady "$window_seconds" mpv --no-config --vo=x11 --ao=pulse --geometry=960x540 \
        --autofit=960x540 --keep-open=no --really-quiet "$media/$m.mp4")
      d=$(duration "$media/$m.mp4")
      measure "${m}_wscale" "$d" ffmpeg -nostdin -hide_banner -loglevel error -threads 1 -i "$media/$m.mp4" \
        -vf scale=960:540:force_original_aspect_ratio=decrease,format=rgb32 -f null -
      read -r u s _ _ <"$out/${m}_wscale.${fig[${m}_wscale_n]}.time"
      l=$(awk -v u="$u" -v s="$s" -v d="$d" 'BEGIN { printf "%.4f", (u + s) / d }')
      line "$m round $r" "varnio $v (peak $vm MiB, first picture ${fig[window_first_picture_ms]} ms, moving ${fig[window_moving_picture_ms]} ms), mpv $p (peak $pm MiB), limit $l"
      # mpv's start to its first and its moving picture on the same sound server (from its
      # exec, so with its start-up; the gap between the two is what compares with Varnio's).
      unset 'fig[peer_first_picture_ms]' 'fig[peer_moving_picture_ms]'
      "$bin/bench_window" peer --cores "$cores" -- mpv --no-config --vo=x11 --ao=pulse --geometry=960x540+0+0 \
        --autofit=960x540 --keep-open=no --really-quiet "$media/$m.mp4" >"$out/wpeer_$m.$r.out" 2>/dev/null || true
      collect "$out/wpeer_$m.$r.out"
      line "$m round $r mpv from its start" "first picture ${fig[peer_first_picture_ms]:-?} ms, moving ${fig[peer_moving_picture_ms]:-?} ms"
      ratios="$ratios $(ratio "$v" "$p")"; limits="$limits $(ratio "$v" "$l")"; mems="$mems $vm"
    done
    line "$m varnio / mpv per round (target <= 0.85)" "$ratios -> median $(echo "$ratios" | median)"
    line "$m varnio / decode+scale limit (target <= 1.10)" "$limits -> median $(echo "$limits" | median)"
    line "$m peak MiB per round (1080p target <= 150)" "$mems -> median $(echo "$mems" | median)"
  done
  ratios=""; mems=""
  for r in $(seq "$repeat"); do
    "$bin/bench_window" lecture "$media/lecture.m4a" --seconds "$window_seconds" --cores "$cores" \
      >"$out/window_lecture.$r.out" 2>"$out/window_lecture.$r.err" || { echo "  lecture round $r: failed"; continue; }
    collect "$out/window_lecture.$r.out"
    v=${fig[window_cpu_per_s]}; vm=${fig[window_peak_mib]}
    read -r p pm < <(steady "$window_seconds" mpv --no-config --ao=pulse --really-quiet "$media/lecture.m4a")
    line "lecture round $r" "varnio $v (peak $vm MiB), mpv $p (peak $pm MiB)"
    ratios="$ratios $(ratio "$v" "$p")"; mems="$mems $vm"
  done
  line "lecture varnio / mpv per round (target <= 1.0)" "$ratios -> median $(echo "$ratios" | median)"
  for m in seek1080 seek1080g10; do
    "$bin/bench_window" seek "$media/$m.mp4" --count 24 --cores "$cores" >"$out/wseek_$m.out" 2>"$out/wseek_$m.err" || true
    collect "$out/wseek_$m.out"
    line "$m Right key to new picture (median <= 100 ms)" \
      "median ${fig[window_seek_median_ms]:-?} ms, worst ${fig[window_seek_worst_ms]:-?} ms, missed ${fig[window_seek_missed]:-?}"
    grep '^#' "$out/wseek_$m.out" | sed 's/^#/   /'
  done
fi

echo "Raw outputs: $out"
