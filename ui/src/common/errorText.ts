/** The text of a rejected call: the core's error text as it came, else the exception's message. */
export function errorText(e: unknown): string {
  return typeof e === 'string' ? e : e instanceof Error ? e.message : String(e);
}
