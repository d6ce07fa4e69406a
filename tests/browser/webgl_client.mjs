// Runs WebGL jobs in headless Chromium (SwiftShader's WebGL 2) and writes each readback to a file.
//
//   node webgl_client.mjs NPM_FOLDER JOBS.json
//
// NPM_FOLDER holds node_modules with three and playwright-core. JOBS.json is
// { "folder": F, "jobs": [{ "name", "kind": "ktx2" | "blocks", "file", "floats", ... }] } with the
// files in F; the readback of level L of job N goes to F/N.L.bin (RGBA, bytes or 32-bit floats,
// row 0 first) and F/results.json gets { "N": { "srgb", "levels" } or { "error" } }.
// Exit status 0 when every job ran (a job's own failure is in results.json), 1 otherwise.
import { createServer } from 'node:http';
import { readFileSync, writeFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { dirname, extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const [npmFolder, jobsPath] = process.argv.slice(2);
const { chromium } = createRequire(join(npmFolder, 'node_modules', 'x.js'))('playwright-core');
const { folder, jobs } = JSON.parse(readFileSync(jobsPath, 'utf8'));

// The URL prefixes the page reads from, and the folders behind them.
const roots = {
  '/page/': dirname(fileURLToPath(import.meta.url)),
  '/three/': join(npmFolder, 'node_modules', 'three'),
  '/files/': folder,
};
const kTypes = { '.html': 'text/html', '.mjs': 'text/javascript', '.js': 'text/javascript' };

const server = createServer(async (request, response) => {
  const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  const prefix = Object.keys(roots).find((p) => path.startsWith(p));
  const file = prefix && normalize(join(roots[prefix], path.slice(prefix.length)));
  if (!file || !file.startsWith(roots[prefix] + sep)) {
    response.writeHead(404).end();
    return;
  }
  try {
    const body = await readFile(file);
    response.writeHead(200, { 'Content-Type': kTypes[extname(file)] ?? 'application/octet-stream' }).end(body);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
});
let status = 0;
try {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => message.type() === 'error' && problems.push(message.text()));
  await page.goto(`${origin}/page/webgl_page.html`);
  await page.waitForFunction(() => window.pageReady === true || undefined, null, { timeout: 30000 });
  const pageJobs = jobs.map((job) => ({ ...job, url: `${origin}/files/${job.file}` }));
  const results = await page.evaluate((list) => window.drawJobs(list), pageJobs);
  const summary = {};
  jobs.forEach((job, index) => {
    const result = results[index];
    if (result.error) {
      summary[job.name] = { error: result.error };
      return;
    }
    result.levels.forEach((level, lod) => writeFileSync(join(folder, `${job.name}.${lod}.bin`), Buffer.from(level, 'base64')));
    summary[job.name] = { srgb: result.srgb, levels: result.levels.length };
  });
  if (problems.length) summary.console = problems;
  writeFileSync(join(folder, 'results.json'), JSON.stringify(summary, null, 1));
} catch (error) {
  console.error(`webgl_client: ${error.message ?? error}`);
  status = 1;
} finally {
  await browser.close();
  server.close();
}
process.exit(status);
