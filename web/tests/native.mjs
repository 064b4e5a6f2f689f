// The console program, built natively, as the page's tests run it: the
// reference every text of the page is compared with.
import { spawnSync } from 'node:child_process';
import { dirname, basename } from 'node:path';

export const nativeProgram = process.env.NATIVE_PROGRAM;

// Runs the program with `args` in the folder of `file` (so that the file
// column holds its name alone) or with `input` on standard input.
export function runNative(args, { file, input } = {}) {
  const result = spawnSync(nativeProgram, file ? [...args, basename(file)] : args, {
    cwd: file ? dirname(file) : undefined,
    input: input ?? '',
    maxBuffer: 1 << 30,
  });
  if (result.error) {
    throw result.error;
  }
  return { status: result.status, stdout: result.stdout, stderr: result.stderr.toString() };
}

// The table the dialogue writes after its prompt, for a material typed.
export function nativeTable(args, typed) {
  const { stdout } = runNative(args, { input: typed });
  const text = stdout.toString();
  return text.slice(text.indexOf('\n') + 1);
}
