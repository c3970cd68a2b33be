import { Shell, mount } from "../components/page";

import "../styles/views.css";

import { Session } from "../api/session";
import { type Coverage, ViewsApi } from "../api/views";
import { Badge, Notice } from "../components/surfaces";
import { Load } from "../components/task";

const identity = Session.lastIdentity();

function Matrix({ coverage }: { coverage: Coverage }) {
  const { participants, matrix, coverage_flags: flags } = coverage;
  if (participants.length === 0)
    return <Notice>Nobody has recorded a Branch or a Leaf under a Bough yet.</Notice>;
  const flagged = participants.filter((tag) => flags[tag]?.flagged);
  return (
    <div class="stack">
      {flagged.length > 0 && (
        <Notice tone="caution">
          Far below the group’s median coverage: {flagged.join(", ")}. Their ends may be missing
          from the graph rather than from their lives.
        </Notice>
      )}
      <div class="table-frame" tabIndex={0} role="region" aria-label="Coverage by Bough">
        <table class="matrix">
          <thead>
            <tr>
              <th scope="col">Bough</th>
              {participants.map((tag) => (
                <th scope="col">
                  <span class="row">
                    {tag}
                    {flags[tag]?.flagged && <Badge tone="caution">low coverage</Badge>}
                  </span>
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {matrix.map((row) => (
              <tr>
                <th scope="row">{row.label}</th>
                {participants.map((tag) => {
                  const cell = row.cells[tag] ?? { count: 0, names: [] };
                  return (
                    <td>
                      <Badge tone={cell.count ? "good" : "neutral"}>{cell.count}</Badge>
                      {cell.names.length > 0 && (
                        <ul class="names">
                          {cell.names.map((name) => (
                            <li>{name}</li>
                          ))}
                        </ul>
                      )}
                    </td>
                  );
                })}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}

async function load() {
  return new ViewsApi(await Session.open(identity)).coverage();
}

mount(
  <Shell title="Coverage" track={identity.velmora_mode} wide>
    <div class="stack loose">
      <header class="stack tight">
        <h1>Who covers which Bough</h1>
        <p class="lead">
          The names of each participant’s Branches and Leaves under each of the eight Boughs.
        </p>
      </header>
      <Load doing="Reading the organisation’s graph" load={load}>
        {(coverage) => <Matrix coverage={coverage} />}
      </Load>
    </div>
  </Shell>,
);
