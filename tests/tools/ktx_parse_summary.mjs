// Reads a KTX2 file with ktx-parse (a client the project does not write) and prints what it
// found as one line: header, level lengths, descriptor and key/value data.
// node ktx_parse_summary.mjs KTX_PARSE_MODULE FILE
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const { read } = await import(pathToFileURL(process.argv[2]).href);
const ktx = read(new Uint8Array(readFileSync(process.argv[3])));
const dfd = ktx.dataFormatDescriptor[0];
const text = (value) => (typeof value === 'string' ? value : new TextDecoder().decode(value)).replace(/\0$/, '');
const parts = [
  `vk=${ktx.vkFormat} type=${ktx.typeSize}`,
  `size=${ktx.pixelWidth}x${ktx.pixelHeight}x${ktx.pixelDepth} layers=${ktx.layerCount} faces=${ktx.faceCount}`,
  `levels=${ktx.levelCount} scheme=${ktx.supercompressionScheme}`,
  `lengths=${ktx.levels.map((l) => l.uncompressedByteLength + (ktx.supercompressionScheme === 0 ? '/' + l.levelData.byteLength : '')).join(',')}`,
  `model=${dfd.colorModel} primaries=${dfd.colorPrimaries} transfer=${dfd.transferFunction} flags=${dfd.flags}`,
  `block=${dfd.texelBlockDimension.join(',')} bytes=${dfd.bytesPlane[0]}`,
  `samples=${dfd.samples.map((s) => [s.bitOffset, s.bitLength, s.channelType, s.sampleLower >>> 0, s.sampleUpper >>> 0].join(':')).join(',')}`,
  `kv=${Object.keys(ktx.keyValue).map((k) => k + '=' + text(ktx.keyValue[k])).join(',')}`,
];
console.log(parts.join(' '));
