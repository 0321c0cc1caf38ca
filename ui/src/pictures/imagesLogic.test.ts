import { describe, expect, it } from 'vitest';
import i18next from '../i18n';
import { addInTurn, fileNameOf, imagePaths, pastedImages, removeStep } from './imagesLogic';

describe('the drop filter', () => {
  it('keeps only png, jpg, jpeg and webp by the text after the last dot, any case', () => {
    const dropped = [
      '/home/u/notes.txt',
      '/home/u/Shot.PNG',
      '/home/u/a.jpeg',
      'C:\\Users\\u\\b.Jpg',
      '/home/u/c.webp',
      '/home/u/d.gif',
      '/home/u/png',
      '/home/u/e.png.txt',
      '/home/u.png/readme',
    ];
    expect(imagePaths(dropped)).toEqual(['/home/u/Shot.PNG', '/home/u/a.jpeg', 'C:\\Users\\u\\b.Jpg', '/home/u/c.webp']);
    expect(imagePaths(['/a/only.txt'])).toEqual([]);
  });

  it.each([
    ['/home/u/Shot.png', 'Shot.png'],
    ['C:\\Users\\u\\b.jpg', 'b.jpg'],
    ['mixed/dir\\c.webp', 'c.webp'],
    ['plain.png', 'plain.png'],
  ])('names %s by %s', (path, name) => expect(fileNameOf(path)).toBe(name));
});

describe('adding several items', () => {
  it.each([
    ['en', '2 of 3 images added — notes.txt: Only PNG, JPEG or WebP images.'],
    ['de', '2 von 3 Bildern übernommen — notes.txt: Only PNG, JPEG or WebP images.'],
  ])('adds in order and reports the failed ones with count, total and list (%s)', async (lang, text) => {
    const seen: string[] = [];
    const add = async (p: string) => {
      seen.push(p);
      if (p.endsWith('.txt')) throw 'Only PNG, JPEG or WebP images.';
    };
    await expect(addInTurn(['/a/one.png', '/a/notes.txt', '/a/two.jpg'], add, fileNameOf, i18next.getFixedT(lang))).rejects.toThrow(text);
    expect(seen).toEqual(['/a/one.png', '/a/notes.txt', '/a/two.jpg']);
  });

  it('joins several failures by "; " and succeeds when none failed', async () => {
    const t = i18next.getFixedT('en');
    const fail = async (p: string) => {
      throw new Error(`no ${p}`);
    };
    await expect(addInTurn(['x', 'y'], fail, (p) => p, t)).rejects.toThrow('0 of 2 images added — x: no x; y: no y');
    await expect(addInTurn(['x'], async () => 1, (p) => p, t)).resolves.toBeUndefined();
  });
});

describe('the remove button', () => {
  it.each([
    [1, null, 5, 'mark'],
    [1, 3, 5, 'mark'],
    [1, 5, 5, 'remove'],
    [0, 5, 5, 'remove'],
    [2, null, 5, 'ignore'],
    [2, 5, 5, 'ignore'],
  ] as const)('click %i with mark %s on %i: %s', (detail, marked, id, step) => {
    expect(removeStep(detail, marked, id)).toBe(step);
  });
});

/** What a paste event's clipboard offers, as far as the strip looks. */
function clipboard(types: string[], files: { type: string; name: string }[]) {
  const items = [
    ...types.map((type) => ({ kind: 'string', type, getAsFile: () => null })),
    ...files.map((f) => ({ kind: 'file', type: f.type, getAsFile: () => new File([new Uint8Array([1])], f.name, { type: f.type }) })),
  ];
  return { types: [...types, ...(files.length ? ['Files'] : [])], items } as unknown as DataTransfer;
}

describe('what a paste offers', () => {
  const input = document.createElement('input');
  const area = document.createElement('textarea');
  const editable = document.createElement('div');
  editable.contentEditable = 'true';
  Object.defineProperty(editable, 'isContentEditable', { value: true });
  const plain = document.createElement('div');

  it.each([
    ['text into the name field', input, clipboard(['text/plain'], [{ type: 'image/png', name: 'a.png' }]), null],
    ['text into a text area', area, clipboard(['text/plain'], []), null],
    ['text into an editable element', editable, clipboard(['text/plain', 'text/html'], [{ type: 'image/png', name: 'a.png' }]), null],
    ['text elsewhere', plain, clipboard(['text/plain'], []), []],
    ['an image into the name field', input, clipboard([], [{ type: 'image/png', name: 'a.png' }]), ['a.png']],
    ['an image with text elsewhere', plain, clipboard(['text/plain'], [{ type: 'image/jpeg', name: 'b.jpg' }]), ['b.jpg']],
    ['files that are not images', plain, clipboard([], [{ type: 'application/pdf', name: 'c.pdf' }, { type: 'image/webp', name: '' }]), ['']],
  ])('%s', (_, target, data, names) => {
    expect(pastedImages(target, data)?.map((f) => f.name) ?? null).toEqual(names);
  });

  it('offers nothing without clipboard data', () => {
    expect(pastedImages(plain, null)).toBeNull();
  });
});
