// Reading a JSON array of records as it arrives: the records that are
// complete are parsed while the rest is still on its way, so a listing of
// megabytes is ready soon after its last byte, and no one task parses it all.

/** Where one record ends and the next begins. A JSON string cannot hold `"` unescaped, so this never stands inside one. */
const CUT = '},{"id":';

/**
 * The array of the stream's JSON text. Records are cut where one ends and
 * the next begins; should a cut ever fall wrong (a nested object of the same
 * shape), the whole text is parsed at once instead, so the answer is always
 * that of `JSON.parse` (and null for an empty text).
 */
export async function readJsonArray(body: ReadableStream<Uint8Array>): Promise<unknown> {
  const reader = body.getReader();
  const decoder = new TextDecoder();
  const chunks: string[] = [];
  const out: unknown[] = [];
  let pending = '';
  let first = true;
  let intact = true;
  const parseSegment = (segment: string, last: boolean) => {
    const text = (first ? '' : '[') + segment + (last ? '' : ']');
    const part: unknown = JSON.parse(text);
    if (!Array.isArray(part)) throw new Error('not an array');
    for (const record of part) out.push(record);
    first = false;
  };
  for (;;) {
    const { done, value } = await reader.read();
    const text = done ? decoder.decode() : decoder.decode(value, { stream: true });
    chunks.push(text);
    if (intact) {
      pending += text;
      try {
        if (done) {
          // A whole answer in one piece, or none (an empty answer is null, as for every command).
          if (first) return pending === '' ? null : JSON.parse(pending);
          parseSegment(pending, true);
        } else {
          const at = pending.lastIndexOf(CUT);
          if (at > 0) {
            parseSegment(pending.slice(0, at + 1), false);
            pending = pending.slice(at + 2);
          }
        }
      } catch {
        intact = false;
      }
    }
    if (done) break;
  }
  return intact ? out : JSON.parse(chunks.join(''));
}
