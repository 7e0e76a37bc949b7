#!/usr/bin/env bash
# Neovim, headless, runs twinscope-cli --lsp on a scratch folder: a block
# copied from another file gets its diagnostic (the first analysis shown as
# progress), a hover that lists its places and a code action whose command
# names the other copy; a line put in above it (sent as a range edit) moves
# it, and deleting the copy clears it.
#
# usage: neovim-lsp.sh TWINSCOPE_CLI
# Exit status 77 (skipped) when nvim is missing, except under CI=true.
set -uo pipefail

cli="$(realpath "$1")"
if ! command -v nvim >/dev/null; then
  echo "neovim-lsp: nvim is not installed (Debian package neovim)"
  [ "${CI:-}" = "true" ] && exit 1
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
block=""
for i in 0 1 2 3 4 5 6 7; do
  block+="int compute_$i(int alpha, int beta) { int gamma = alpha * beta + $i; return gamma - alpha / (beta + 1); }"$'\n'
done
printf 'int first;\n%s' "$block" >"$work/a.c"
printf 'int second;\nint third;\n%s' "$block" >"$work/b.c"
cat >"$work/check.lua" <<LUA
local out = assert(io.open('$work/result', 'w'))
local function messages()
  local shown = {}
  for _, d in ipairs(vim.diagnostic.get(0)) do
    table.insert(shown, (d.lnum + 1) .. ': ' .. d.message)
  end
  return table.concat(shown, '; ')
end
-- vim.lsp.start_client: Neovim 0.7 has no vim.lsp.start yet.
local shown
local client = vim.lsp.start_client({ name = 'twinscope', cmd = { '$cli', '--lsp' },
                                       root_dir = '$work',
                                       handlers = { ['window/showMessage'] = function(_, result)
                                         shown = result.message
                                       end } })
vim.lsp.buf_attach_client(0, client)
vim.wait(10000, function() return #vim.diagnostic.get(0) > 0 end, 20)
out:write('opened: ', messages(), '\n')
local lsp = vim.lsp.get_client_by_id(client)
local progress = lsp.messages.progress['twinscope-first-analysis'] or {}
out:write('progress: ', progress.message or '', progress.done and ', done' or '', '\n')
local document = { uri = vim.uri_from_bufnr(0) }
local hover = lsp.request_sync('textDocument/hover',
  { textDocument = document, position = { line = 4, character = 0 } }, 10000, 0)
out:write('hover: ', hover and hover.result and hover.result.contents.value or '', '\n')
local actions = lsp.request_sync('textDocument/codeAction',
  { textDocument = document, context = { diagnostics = {} },
    range = { start = { line = 4, character = 0 }, ['end'] = { line = 4, character = 0 } } },
  10000, 0)
local action = actions and actions.result and actions.result[1] or { title = '' }
out:write('action: ', action.title, '\n')
if action.command then
  lsp.request_sync('workspace/executeCommand', action.command, 10000, 0)
  vim.wait(10000, function() return shown ~= nil end, 20)
end
out:write('command: ', shown or '', '\n')
vim.api.nvim_buf_set_lines(0, 0, 0, false, { 'int x;' })
vim.wait(10000, function()
  local d = vim.diagnostic.get(0)
  return #d > 0 and d[1].lnum == 2
end, 20)
out:write('moved: ', messages(), '\n')
vim.api.nvim_buf_set_lines(0, 1, -1, false, {})
vim.wait(10000, function() return #vim.diagnostic.get(0) == 0 end, 20)
out:write('changed: ', messages(), '\n')
out:close()
vim.lsp.stop_client(client)
vim.cmd('qall!')
LUA
cd "$work" || exit 1
HOME="$work" XDG_CONFIG_HOME="$work" XDG_DATA_HOME="$work" XDG_STATE_HOME="$work" \
  timeout 60 nvim --headless --clean -n "$work/a.c" -c "luafile $work/check.lua" >"$work/nvim.log" 2>&1
expected="opened: 2: 8 lines also at b.c:3
progress: 2 files, 1 duplicated block, done
hover: **8 lines, 2 copies**: a.c:2-9, b.c:3-10
action: Show the other copy at b.c:3
command: The other copy: b.c:3
moved: 3: 8 lines also at b.c:3
changed: "
actual="$(cat "$work/result" 2>/dev/null)"
if [ "$actual" != "$expected" ]; then
  echo "FAIL: neovim-lsp: expected"
  printf '%s\n' "$expected"
  echo "got"
  printf '%s\n' "$actual"
  cat "$work/nvim.log"
  exit 1
fi
echo "neovim-lsp: ok"
