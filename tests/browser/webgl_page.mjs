// Draws textures in WebGL 2 and reads their texels back, for the test driver (webgl_client.mjs).
// KTX2 files go through three.js's KTX2Loader, as a web page loads them; raw BC6H and BC7 blocks,
// which the test makes, go straight to compressedTexImage2D. Every level is drawn with texelFetch
// into a target of the level's size, so no filtering stands between the texels and the readback:
// row 0 of a readback is row 0 of the texture as the file stores it.
import * as THREE from 'three';
import { KTX2Loader } from 'three/addons/loaders/KTX2Loader.js';

const canvas = document.createElement('canvas');
const renderer = new THREE.WebGLRenderer({ canvas, antialias: false });
const loader = new KTX2Loader().detectSupport(renderer);

const vertexShader = 'in vec3 position; void main() { gl_Position = vec4(position.xy, 0.0, 1.0); }';
// sRGB textures read as linear light: encoded back so the readback holds the stored values.
const fragmentShader = `
  precision highp float;
  uniform highp sampler2D map;
  uniform int lod;
  uniform bool srgb;
  out highp vec4 color;
  vec3 encodeSrgb(vec3 v) {
    return mix(v * 12.92, 1.055 * pow(v, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), v));
  }
  void main() {
    vec4 texel = texelFetch(map, ivec2(gl_FragCoord.xy), lod);
    color = srgb ? vec4(encodeSrgb(texel.rgb), texel.a) : texel;
  }`;

const scene = new THREE.Scene();
const camera = new THREE.Camera();
const material = new THREE.RawShaderMaterial({
  glslVersion: THREE.GLSL3,
  uniforms: { map: { value: null }, lod: { value: 0 }, srgb: { value: false } },
  vertexShader,
  fragmentShader,
});
scene.add(new THREE.Mesh(new THREE.PlaneGeometry(2, 2), material));

function toBase64(view) {
  const bytes = new Uint8Array(view.buffer, view.byteOffset, view.byteLength);
  let text = '';
  for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  return btoa(text);
}

// Level `lod` of the texture drawn into a width x height target, as bytes or floats.
function readLevel(texture, lod, width, height, srgb, floats) {
  const target = new THREE.WebGLRenderTarget(width, height, {
    type: floats ? THREE.FloatType : THREE.UnsignedByteType,
    depthBuffer: false,
  });
  material.uniforms.map.value = texture;
  material.uniforms.lod.value = lod;
  material.uniforms.srgb.value = srgb;
  renderer.setRenderTarget(target);
  renderer.render(scene, camera);
  const pixels = floats ? new Float32Array(width * height * 4) : new Uint8Array(width * height * 4);
  renderer.readRenderTargetPixels(target, 0, 0, width, height, pixels);
  renderer.setRenderTarget(null);
  target.dispose();
  return toBase64(pixels);
}

async function drawKtx2(job) {
  const texture = await loader.loadAsync(job.url);
  const srgb = texture.colorSpace === THREE.SRGBColorSpace;
  const levels = texture.mipmaps.map((level, lod) => readLevel(texture, lod, level.width, level.height, srgb, job.floats));
  texture.dispose();
  return { srgb, levels };
}

// The test's raw block formats, as three.js names them (it uploads them with compressedTexImage2D).
const kBlockFormats = {
  bc7: THREE.RGBA_BPTC_Format,
  'bc6h-uf': THREE.RGB_BPTC_UNSIGNED_Format,
  'bc6h-sf': THREE.RGB_BPTC_SIGNED_Format,
};

async function drawBlocks(job) {
  if (!renderer.extensions.has('EXT_texture_compression_bptc')) {
    throw new Error('the browser does not offer EXT_texture_compression_bptc');
  }
  const blocks = new Uint8Array(await (await fetch(job.url)).arrayBuffer());
  const level = { data: blocks, width: job.width, height: job.height };
  const texture = new THREE.CompressedTexture([level], job.width, job.height, kBlockFormats[job.format]);
  texture.minFilter = texture.magFilter = THREE.NearestFilter;
  texture.generateMipmaps = false;
  texture.needsUpdate = true;
  const levels = [readLevel(texture, 0, job.width, job.height, false, job.floats)];
  texture.dispose();
  return { srgb: false, levels };
}

// Each job gives { srgb, levels: [base64 of the readback of each level] } or { error }.
window.drawJobs = async (jobs) => {
  const results = [];
  for (const job of jobs) {
    try {
      results.push(await (job.kind === 'ktx2' ? drawKtx2(job) : drawBlocks(job)));
    } catch (error) {
      results.push({ error: String(error && error.message ? error.message : error) });
    }
  }
  return results;
};
window.pageReady = true;
