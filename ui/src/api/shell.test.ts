import { describe, expect, it } from 'vitest';
import { openableUrl } from './shell';

describe('openableUrl', () => {
  it.each([
    ['https://www.curseforge.com/pubg/custom-maps/x', true],
    ['http://example.org', true],
    ['mailto:someone@example.org', true],
    ['tel:+491234', true],
    ['javascript:alert(1)', false],
    ['JavaScript:alert(1)', false],
    ['data:text/html,<script>1</script>', false],
    ['file:///etc/passwd', false],
    ['no address', false],
  ])('%s → %s', (url, ok) => {
    expect(openableUrl(url)).toBe(ok);
  });
});
