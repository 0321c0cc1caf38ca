// A map description as formatted text. The elements are built from the
// parser's own blocks, and every piece of the source reaches the page as a
// text node: HTML in a description shows with its angle brackets, and no
// address becomes a link.
import { useMemo, type ReactNode } from 'react';
import { parseBlocks, type Block, type Inline, type ListBlock } from './markdown';

function inline(pieces: Inline[]): ReactNode[] {
  return pieces.map((p, i) => {
    switch (p.kind) {
      case 'text':
        return p.text;
      case 'br':
        return <br key={i} />;
      case 'code':
        return <code key={i}>{p.text}</code>;
      case 'bold':
        return <strong key={i}>{inline(p.content)}</strong>;
      case 'italic':
        return <em key={i}>{inline(p.content)}</em>;
    }
  });
}

function list(l: ListBlock, key?: number): ReactNode {
  const items = l.items.map((item, i) => (
    <li key={i}>
      {inline(item.content)}
      {item.sub && list(item.sub)}
    </li>
  ));
  return l.ordered ? <ol key={key}>{items}</ol> : <ul key={key}>{items}</ul>;
}

function block(b: Block, key: number): ReactNode {
  switch (b.kind) {
    case 'heading':
      return <h4 key={key}>{inline(b.content)}</h4>;
    case 'paragraph':
      return <p key={key}>{inline(b.content)}</p>;
    case 'list':
      return list(b, key);
    case 'code':
      return (
        <pre key={key}>
          <code>{b.text}</code>
        </pre>
      );
    case 'table':
      return (
        <div key={key} className="rich-table">
          <table>
            <thead>
              <tr>
                {b.head.map((c, i) => (
                  <th key={i}>{inline(c)}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {b.rows.map((row, r) => (
                <tr key={r}>
                  {row.map((c, i) => (
                    <td key={i}>{inline(c)}</td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      );
  }
}

export function RichText({ text, className }: { text: string; className?: string }) {
  const blocks = useMemo(() => parseBlocks(text), [text]);
  return <div className={`rich-text${className ? ` ${className}` : ''}`}>{blocks.map(block)}</div>;
}
