use faultmark::Error;

#[derive(Error, Debug)]
pub enum Parse {
    #[error("end {")]
    End,
    #[error("fine {0}")]
    Fine(u8),
}

fn main() {}
