// The game's offline copy. Every file of one build lives in one cache named after that build. A
// new build is installed whole beside the old one, each file checked against the hash the build
// wrote in here, so a server caught half-way through a copy installs nothing; it takes over only
// once no page of the old build is open, and until then the old build serves its own pages whole.
'use strict';

// {version, files: {name: SHA-256 in hex}}: written in by the build (tools/web/finish_page.py).
const BUILD = null;
const CACHE = 'golden-reels-' + BUILD.version;
const SCOPE = new URL('./', self.location).href;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), b => b.toString(16).padStart(2, '0')).join('');
}

async function install() {
  const cache = await caches.open(CACHE);
  for (const [name, sha] of Object.entries(BUILD.files)) {
    // Revalidated, never taken from the HTTP cache as it stands.
    const response = await fetch(new Request(name, { cache: 'no-cache' }));
    if (!response.ok) throw new Error(`${name}: the server answered ${response.status}`);
    const body = await response.arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', body)) !== sha)
      throw new Error(`${name} is not the file of build ${BUILD.version} (the server holds another build)`);
    const type = response.headers.get('Content-Type') || 'application/octet-stream';
    await cache.put(name, new Response(body, { headers: { 'Content-Type': type } }));
  }
}

self.addEventListener('install', event => {
  // A failed install keeps nothing: the build before it, if any, goes on serving.
  event.waitUntil(install().catch(async e => {
    await caches.delete(CACHE);
    // The pages say why in their status; the browser itself reports only that it failed.
    for (const client of await self.clients.matchAll({ includeUncontrolled: true }))
      client.postMessage({ installFailed: e.message });
    throw e;
  }));
});

self.addEventListener('activate', event => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('golden-reels-') && name !== CACHE) await caches.delete(name);
    // The page that installed the first copy plays on under it (a reload works offline).
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(SCOPE)) return;
  let name = request.url.slice(SCOPE.length).split(/[?#]/)[0];
  if (name === '') name = 'index.html';
  if (!Object.prototype.hasOwnProperty.call(BUILD.files, name)) return;
  event.respondWith((async () => {
    const hit = await (await caches.open(CACHE)).match(name);
    // The browser may have evicted the copy: the network then, as without a worker.
    return hit || fetch(request);
  })());
});
