#[derive(faultmark::Error)]
#[error("unterminated)]
struct S;
