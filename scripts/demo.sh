#!/usr/bin/env bash
# Builds everything and runs the demonstration on the simulated controller:
#   1. the foundation: power-source conversions, a node identity record, weave paths;
#   2. weld_agent switching the simulated welder through the controller
#      (gas, set-points, arc), with the simulator's signal states after each step;
#   3. the pendant loading weld.so through the bundle framework: the registered
#      services, and the robot script of a new installation and an empty
#      program (the installation's preamble comes first), and that script run
#      on the simulated controller with the run's timeline; then the
#      spot-welding example program in examples/, its script and its run;
#   4. the seam-welding example in examples/ (installation and program) run
#      through the real weld_agent, which the pendant's installation starts:
#      the run's timeline, and its tool path saved as
#      build/artifacts/seam_welding_tool_path.png.
# With WELD_DEMO_WINDOW=1 (on a desktop, QT_QPA_PLATFORM unset) the pendant
# window opens last, with the simulated controller running behind it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WELD_BUILD_DIR:-$root/build}
bash "$root/scripts/build.sh"
bin="$build/bin"

section() { printf '\n==== %s\n\n' "$1"; }

section "Foundation: power-source models, node identity, weave paths"
"$bin/foundation_demo"

section "weld_agent driving the simulated welder"
"$bin/agent_demo"

# The pendant's installation node logs into the controller and starts
# weld_agent beside weld.so: give it the simulated controller.
sim_pid=""
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null; true; }
trap cleanup EXIT
"$bin/controller_sim" >"$build/controller_sim.demo.log" 2>&1 &
sim_pid=$!
sleep 1

section "Pendant: services registered by weld.so"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/pendant" services

section "Pendant: robot script of a new installation and an empty program"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/pendant" script

section "Pendant: that script run on the simulated controller"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/pendant" run

section "Pendant: robot script of the spot-welding example program"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/pendant" script --program "$root/examples/spot_welding_program.json"

section "Pendant: the spot-welding example program run on the simulated controller"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/pendant" run --program "$root/examples/spot_welding_program.json"

section "Pendant: the seam-welding example run through weld_agent on the simulated controller"
mkdir -p "$build/artifacts"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/pendant" run \
  --installation "$root/examples/seam_welding_installation.json" \
  --program "$root/examples/seam_welding_program.json" \
  --path-picture "$build/artifacts/seam_welding_tool_path.png"

if [ "${WELD_DEMO_WINDOW:-0}" = 1 ]; then
  section "Pendant window"
  "$bin/pendant" gui
fi
